#include "screen/web/web_console.h"

#include <emscripten.h>

#include <cmath>

namespace qr {
namespace {

// The page's side (apps/quizroom-web/page.js) is reached through
// Module.quizroomPage, which the page gives every instance it starts.

EM_JS(double, pageMilliseconds, (), { return performance.now(); });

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
// Whether the page's visibility changed since the last asking.
EM_JS(int, pageVisibilityChanged, (), { return Module.quizroomPage.visibilityChanged() ? 1 : 0; });

// Cells as five bytes each (row, column, character, ink, paper; ink plus
// 128 for a blinking cell in its hidden phase), after a blanking of the
// whole screen when cleared; then the cursor.
EM_JS(void, pageShow,
      (const std::uint8_t* cells, int count, int cleared, int cursorRow, int cursorColumn,
       int cursorShown),
      {
          Module.quizroomPage.show(HEAPU8.subarray(cells, cells + count * 5), cleared != 0,
                                   cursorRow, cursorColumn, cursorShown != 0);
      });

// Returns after the milliseconds (Infinity: no limit), or sooner on a key
// when watchInput, or on a change of the page's visibility: 0 by time, 1 by
// a key, 2 by the visibility.
EM_ASYNC_JS(int, pageWait, (double milliseconds, int watchInput),
            { return await Module.quizroomPage.wait(milliseconds, watchInput != 0); });

constexpr int kScanFlag = 0x10000;
constexpr std::uint8_t kBlinkHidden = 128;

}  // namespace

WebConsole::WebConsole()
    : ConsoleCore(pageSecondsSinceMidnight()), startSeconds_(pageMilliseconds() / 1000.0) {
    if (pageHidden() != 0) {
        setHidden(true);
    }
}

double WebConsole::realSeconds() {
    return pageMilliseconds() / 1000.0 - startSeconds_;
}

ConsoleCore::Woken WebConsole::block(double seconds, bool watchInput) {
    if (pageVisibilityChanged() != 0) {
        return Woken::kByEvent;
    }
    if (watchInput && pageHasKey() != 0) {
        return Woken::kByInput;
    }
    if (seconds <= 0) {
        return Woken::kByTime;  // a look only: the browser is not given its turn
    }
    const double milliseconds = std::isinf(seconds) ? INFINITY : seconds * 1000.0;
    switch (pageWait(milliseconds, watchInput ? 1 : 0)) {
        case 1:
            return Woken::kByInput;
        case 2:
            return Woken::kByEvent;
        default:
            return Woken::kByTime;
    }
}

void WebConsole::readInput() {
    const bool hiddenNow = pageHidden() != 0;
    if (hiddenNow != hidden()) {
        setHidden(hiddenNow);
    }
    while (keysAhead() < kMostKeysAhead) {
        const int key = pageTakeKey();
        if (key < 0) {
            break;
        }
        std::string result = key >= kScanFlag
                                 ? extendedKey(static_cast<std::uint8_t>(key - kScanFlag))
                                 : typed_.keyFor(static_cast<char32_t>(key));
        if (!result.empty()) {
            queueKey(std::move(result));
        }
    }
    // What the page holds beyond the cap, block() sees there.
    setInputMayBePending(false);
}

void WebConsole::present() {
    if (hidden()) {
        return;
    }
    batch_.bytes.clear();
    batch_.cleared = false;
    showCells(batch_, kScreenRows);
    const std::uint64_t cursor = (static_cast<std::uint64_t>(cursorRow()) << 16) |
                                 (static_cast<std::uint64_t>(cursorColumn()) << 1) |
                                 (cursorVisible() ? 1U : 0U);
    if (batch_.bytes.empty() && !batch_.cleared && cursor == cursorShown_) {
        return;  // nothing changed: the page is not called at all
    }
    cursorShown_ = cursor;
    pageShow(batch_.bytes.data(), static_cast<int>(batch_.bytes.size() / 5), batch_.cleared ? 1 : 0,
             cursorRow(), cursorColumn(), cursorVisible() ? 1 : 0);
}

void WebConsole::Batch::clearAll() {
    bytes.clear();
    cleared = true;
}

void WebConsole::Batch::drawCell(int row, int column, const Cell& cell, bool blinkShown,
                                 bool /*afterClear*/) {
    // Every cell is sent, blanks too: the page keeps the whole model for
    // window.quizroom.cell().
    const bool hiddenByBlink = cell.foreground >= kBlinking && !blinkShown;
    bytes.push_back(static_cast<std::uint8_t>(row));
    bytes.push_back(static_cast<std::uint8_t>(column));
    bytes.push_back(cell.character);
    bytes.push_back(
        static_cast<std::uint8_t>(cell.foreground | (hiddenByBlink ? kBlinkHidden : 0)));
    bytes.push_back(cell.background);
}

}  // namespace qr
