#include "screen/web/web_console.h"

#include <emscripten.h>

#include <cmath>

#include "screen/charset/cp437.h"

namespace qr {
namespace {

// The page's side (apps/quizroom-web/page.js) is reached through
// Module.quizroomPage, which the page gives every instance it starts.

// Milliseconds of game time: the page's clock less the time it was hidden.
EM_JS(double, pageGameMilliseconds, (), { return Module.quizroomPage.gameMilliseconds(); });

// Local seconds since midnight now.
EM_JS(double, pageSecondsSinceMidnight, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
           now.getMilliseconds() / 1000;
});

// The next key the page holds: a character's code point, 0x10000 plus a
// scan code, or -1 when there is none.
EM_JS(int, pageTakeKey, (), { return Module.quizroomPage.takeKey(); });
EM_JS(int, pageHasKey, (), { return Module.quizroomPage.hasKey() ? 1 : 0; });
EM_JS(int, pageHidden, (), { return Module.quizroomPage.hidden() ? 1 : 0; });

// 2000 cells of three bytes (character, ink, paper) from cells.
EM_JS(void, pageShow, (const void* cells, int cursorRow, int cursorColumn, int cursorShown), {
    Module.quizroomPage.show(HEAPU8.subarray(cells, cells + 6000), cursorRow, cursorColumn,
                             cursorShown != 0);
});

// Returns after the given milliseconds (at most; Infinity: no limit), or
// sooner on a key when forKey, or on a change of the page's visibility.
EM_ASYNC_JS(void, pageWait, (double milliseconds, int forKey),
            { await Module.quizroomPage.wait(milliseconds, forKey != 0); });

constexpr int kScanFlag = 0x10000;

}  // namespace

static_assert(sizeof(Cell) == 3, "the page reads the cells as three bytes each");

WebConsole::WebConsole()
    : clockAtStart_(pageSecondsSinceMidnight() - pageGameMilliseconds() / 1000.0) {}

std::string WebConsole::keyFor(char32_t character, std::uint8_t scanCode) {
    if (character == 0) {
        return scanCode != 0 ? extendedKey(scanCode) : std::string();
    }
    if (character == '\r' || character == '\n') {
        return std::string(1, static_cast<char>(kKeyEnter));
    }
    if (character < 128) {
        return std::string(1, static_cast<char>(character));  // Backspace and Escape among them
    }
    int code = unicodeToCp437(character);
    if (code < 0) {
        // Capital vowels with an acute accent have no code page 437 form;
        // they come as the small letter, which has one.
        switch (character) {
            case U'\u00C1':
                code = 160;
                break;
            case U'\u00CD':
                code = 161;
                break;
            case U'\u00D3':
                code = 162;
                break;
            case U'\u00DA':
                code = 163;
                break;
            default:
                break;
        }
    }
    if (code <= 0 || code > 255) {
        return {};
    }
    return std::string(1, static_cast<char>(static_cast<std::uint8_t>(code)));
}

std::string WebConsole::pollKey() {
    present();
    for (int key = pageTakeKey(); key >= 0; key = pageTakeKey()) {
        std::string result = key >= kScanFlag
                                 ? keyFor(0, static_cast<std::uint8_t>(key - kScanFlag))
                                 : keyFor(static_cast<char32_t>(key), 0);
        if (!result.empty()) {
            return result;
        }
    }
    return {};
}

double WebConsole::clock() {
    return clockAtStart_ + pageGameMilliseconds() / 1000.0;
}

void WebConsole::sleepUntil(double clockValue) {
    waitUntil(clockValue, false);
}

void WebConsole::awaitKey(double clockValue) {
    waitUntil(clockValue, true);
}

void WebConsole::waitUntil(double clockValue, bool forKey) {
    present();
    for (;;) {
        if (forKey && pageHasKey() != 0) {
            return;
        }
        const bool hidden = pageHidden() != 0;
        const double now = clock();
        if (!hidden && now >= clockValue) {
            return;
        }
        // While hidden the game's clock stands still: only showing the page
        // again (or a key) ends the wait.
        const double milliseconds = hidden || std::isinf(clockValue)
                                        ? INFINITY
                                        : std::max(0.0, (clockValue - now) * 1000.0);
        pageWait(milliseconds, forKey ? 1 : 0);
    }
}

void WebConsole::present() {
    if (changeCount() == shownChanges_) {
        return;
    }
    shownChanges_ = changeCount();
    pageShow(&screen().at(1, 1), cursorRow(), cursorColumn(), cursorVisible() ? 1 : 0);
}

}  // namespace qr
