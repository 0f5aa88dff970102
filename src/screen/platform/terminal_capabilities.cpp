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
namespace {

// A terminfo string as it stands, "" when the terminal has none.
std::string rawString(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    return value;
}

std::string plainString(const char* name) {
    return withoutPadding(rawString(name));
}

}  // namespace

void requireCursorAddressing(const TerminalCapabilities& capabilities) {
    if (capabilities.cup.empty()) {
        const char* term = std::getenv("TERM");
        throw std::runtime_error(
            fill(tr("the terminal TERM=%1$s cannot place its cursor, which the game needs"),
                 term ? term : ""));
    }
}

std::string withoutPadding(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            const std::size_t end = text.find('>', i);
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

TerminalCapabilities TerminalCapabilities::current() {
    TerminalCapabilities c;
    c.sgr0 = plainString("sgr0");
    c.bold = plainString("bold");
    c.rev = plainString("rev");
    c.clear = plainString("clear");
    c.civis = plainString("civis");
    c.cnorm = plainString("cnorm");
    c.cup = rawString("cup");
    c.setaf = rawString("setaf");
    c.setab = rawString("setab");
    c.smkx = plainString("smkx");
    c.rmkx = plainString("rmkx");
    c.smcup = plainString("smcup");
    c.rmcup = plainString("rmcup");
    c.smacs = plainString("smacs");
    c.rmacs = plainString("rmacs");
    c.acsc = rawString("acsc");
    c.cr = plainString("cr");
    c.hpa = rawString("hpa");
    c.cuf = rawString("cuf");
    c.cuf1 = plainString("cuf1");
    c.cub = rawString("cub");
    c.cub1 = plainString("cub1");
    c.dch = rawString("dch");
    c.dch1 = plainString("dch1");
    c.ech = rawString("ech");
    c.sc = plainString("sc");
    c.rc = plainString("rc");
    c.bce = tigetflag("bce") > 0;
    c.am = tigetflag("am") > 0;
    c.xenl = tigetflag("xenl") > 0;
    c.colors = std::max(0, tigetnum("colors"));
    return c;
}

std::string TerminalCapabilities::format(const std::string& capability, int a, int b) {
    if (capability.empty()) {
        return {};
    }
    const char* filled = tiparm(capability.c_str(), a, b);
    return filled == nullptr ? std::string() : withoutPadding(filled);
}

}  // namespace qr
