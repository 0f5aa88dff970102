#include "screen/platform/terminal_capabilities.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace qr {

void requireCursorAddressing() {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        throw std::runtime_error("the terminal type is unknown (check TERM)");
    }
    const char* address = tigetstr("cup");
    const bool addressable = address != nullptr && address != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    if (!addressable) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("the terminal TERM=") + (term ? term : "") +
                                 " cannot place its cursor, which the game needs");
    }
}

}  // namespace qr
