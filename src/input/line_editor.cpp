#include "input/line_editor.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "game/game.h"
#include "layout/places.h"
#include "screen/console.h"
#include "sound/cues.h"

namespace qr {

namespace {

constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr unsigned char kNTilde = 165;  // "Ñ", typed with the "[" key
constexpr double kTimeoutMargin = 0.2;  // a timed entry ends once less remains
constexpr int kWarningSecond = 10;      // the warning sounds while 10.x s remain
// A wake-up this long after a moment of change shows the change itself,
// not the value just before it.
constexpr double kPastTheChange = 1e-6;

// Draws the seconds left in the countdown box and puts the cursor back
// where the player is typing.
void drawCountdown(Console& console, double remaining) {
    const int row = console.cursorRow();
    const int column = console.cursorColumn();
    console.moveCursor(kCountdownRow, kCountdownColumn, false);
    console.write(tenthsPattern(remaining));
    console.moveCursor(row, column, true);
}

// When a timed entry next has something to do, on the clock: the countdown
// shows its next tenth, the warning second starts, or the time is up.
double nextChange(double deadline, double now) {
    const double remaining = deadline - now;
    const long shown = std::lround(remaining * 10.0);
    // The pattern rounds to the nearest tenth, halves upwards: a shown value
    // gives way to the next below once less than half a tenth above it remains.
    double next = deadline - (static_cast<double>(shown) - 0.5) / 10.0;
    const double warningStart = deadline - (kWarningSecond + 1);
    if (now < warningStart) {
        next = std::min(next, warningStart);
    }
    return std::min(next, deadline - kTimeoutMargin) + kPastTheChange;
}

}  // namespace

void flushKeyboard(Game& game) {
    for (int i = 0; i < 10; ++i) {
        game.console.pollKey();
    }
}

void waitForKey(Game& game) {
    Console& console = game.console;
    while (console.pollKey().empty()) {
        console.awaitKey(kNoDeadline);
    }
}

LineResult editLine(Game& game, const LineRequest& request) {
    Console& console = game.console;
    LineResult result;
    int length = 0;
    flushKeyboard(game);
    console.moveCursor(request.row, request.column, true);
    const double deadline = console.clock() + request.timeLimit;
    // The warning second's bursts, once started, sound until then on their
    // own; an entry that ends sooner stops them.
    bool warned = false;
    double burstsEnd = 0;
    auto finish = [&] {
        if (warned && console.clock() < burstsEnd) {
            warningBurstsOff(game.sound);
        }
        return result;
    };

    for (;;) {
        if (request.timed) {
            double remaining = deadline - console.clock();
            const bool expired = remaining < kTimeoutMargin;
            if (expired) {
                remaining = 0;
            }
            if (static_cast<long>(std::trunc(remaining)) == kWarningSecond && !warned) {
                // Every pass of this second starts the tick and every poll
                // stops it again; the device sounds those bursts itself, at
                // the pace of a loop that never waits, so the editor need
                // not run one.
                warningBursts(game.sound, remaining - kWarningSecond);
                burstsEnd = deadline - kWarningSecond;
                warned = true;
            }
            drawCountdown(console, remaining);
            if (expired) {
                result.timedOut = true;
                return result;
            }
        }

        const std::string key = console.pollKey();
        toneOff(game.sound);
        if (key.empty()) {
            // Nothing to do until a key comes or the countdown must change.
            console.awaitKey(request.timed ? nextChange(deadline, console.clock()) : kNoDeadline);
            continue;
        }
        // Extended keys are two bytes starting with 0; only single bytes
        // can be typed.
        if (key.size() != 1) {
            continue;
        }
        unsigned char code = static_cast<unsigned char>(key[0]);

        if (code == kEnter || code == kBackspace || code == kDelete) {
            if (length == 0 && code != kEnter) {
                continue;
            }
            if (length == 0 && request.refuseEmpty) {
                continue;
            }
            if (code == kBackspace) {
                console.moveCursor(kUnchanged, console.cursorColumn() - 1, true);
                console.write(" ");
                console.moveCursor(kUnchanged, console.cursorColumn() - 1, true);
                --length;
                result.text.resize(static_cast<std::size_t>(length));
                continue;
            }
            return finish();
        }

        if (code < ' ' || code > 'z') {
            continue;
        }
        if (code == ' ' && length == 0) {
            continue;
        }
        if (code >= 'a' && code <= 'z') {
            code = static_cast<unsigned char>(code - 32);
        } else if (code == '[') {
            code = kNTilde;
        }
        if (length >= request.maxLength) {
            continue;
        }
        const char typed = static_cast<char>(code);
        console.write(std::string_view(&typed, 1));
        ++length;
        result.text += typed;
    }
}

}  // namespace qr
