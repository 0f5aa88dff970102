#include "screen/platform/terminal_capabilities.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "i18n/messages.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace qr {

void requireCursorAddressing() {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        throw std::runtime_error(tr("the terminal type is unknown (check TERM)"));
    }
    const char* address = tigetstr("cup");
    const bool addressable = address != nullptr && address != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    if (!addressable) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(
            fill(tr("the terminal TERM=%1$s cannot place its cursor, which the game needs"),
                 term ? term : ""));
    }
}

}  // namespace qr
