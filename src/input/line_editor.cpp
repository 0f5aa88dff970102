#include "input/line_editor.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "game/game.h"
#include "layout/places.h"
#include "screen/charset/cp437.h"
#include "screen/console.h"
#include "sound/cues.h"

namespace qr {

namespace {

constexpr double kTimeoutMargin = 0.2;  // a timed entry ends once less remains
constexpr int kWarningSecond = 10;      // the warning sounds while 10.x s remain
// A wake-up this long after a moment of change shows the change itself,
// not the value just before it.
constexpr double kPastTheChange = 1e-6;

// What a Spanish keyboard's own keys stand for: ñ and Ñ for Ñ, the vowels
// with an acute accent or a diaeresis, small or capital, for the plain
// capital vowel; 0 for any other code.
unsigned char spanishKeyboardLetter(unsigned char code) {
    switch (code) {
        case 164:  // ñ
        case kEnye:
            return kEnye;
        case 160:  // á (and Á, which arrives as á)
            return 'A';
        case 130:  // é
        case 144:  // É
            return 'E';
        case 161:  // í
            return 'I';
        case 162:  // ó
            return 'O';
        case 163:  // ú
        case 129:  // ü
        case 154:  // Ü
            return 'U';
        default:
            return 0;
    }
}

// Draws the seconds left in the countdown box and puts the cursor back
// where the player is typing.
void drawCountdown(Console& console, double remaining) {
    const int row = console.cursorRow();
    const int column = console.cursorColumn();
    console.moveCursor(kCountdownRow, kCountdownColumn, false);
    console.write(tenthsPattern(remaining));
    console.moveCursor(row, column, true);
}

// The character a typed code puts in a line of this length, 0 for a code
// that types nothing there: a control code or one past "z" (a Spanish
// keyboard's own letters apart), or a space at the start. Small letters
// type capitals and "[" types "Ñ".
unsigned char typedCharacter(bool spanishKeyboard, unsigned char code, int length) {
    if (spanishKeyboard && spanishKeyboardLetter(code) != 0) {
        code = spanishKeyboardLetter(code);
    } else if (code < ' ' || code > 'z') {
        return 0;
    }
    if (code == ' ' && length == 0) {
        return 0;
    }
    if (code >= 'a' && code <= 'z') {
        return static_cast<unsigned char>(code - 32);
    }
    return code == '[' ? kEnye : code;
}

// What Enter, Backspace and code 127 do to a line of this length.
enum class LineKey { kOther, kIgnored, kErase, kEnd };
LineKey lineKey(unsigned char code, int length, bool refuseEmpty) {
    if (code != kKeyEnter && code != kKeyBackspace && code != kKeyCtrlBackspace) {
        return LineKey::kOther;
    }
    if (length == 0) {
        // Nothing to erase; an empty line ends with Enter, when it may.
        return code == kKeyEnter && !refuseEmpty ? LineKey::kEnd : LineKey::kIgnored;
    }
    return code == kKeyBackspace ? LineKey::kErase : LineKey::kEnd;
}

// Takes the last character off the screen and off the line.
void eraseLast(Console& console, std::string& text) {
    console.moveCursor(kUnchanged, console.cursorColumn() - 1, true);
    console.write(" ");
    console.moveCursor(kUnchanged, console.cursorColumn() - 1, true);
    text.pop_back();
}

// What a timed entry keeps across its passes.
struct Countdown {
    double deadline = 0;
    bool warned = false;  // the warning's bursts have been started
};

// The timed part of a pass: the seconds left drawn, the warning started as
// its second begins; true once the time is up.
bool countdownPass(Game& game, Countdown& countdown) {
    double remaining = countdown.deadline - game.console.clock();
    const bool expired = remaining < kTimeoutMargin;
    if (expired) {
        remaining = 0;
    }
    if (static_cast<long>(std::trunc(remaining)) == kWarningSecond && !countdown.warned) {
        // Every pass of this second starts the tick and every poll stops it
        // again; the device sounds those bursts itself, as they came when
        // the passes ran back to back, so the editor need not run them.
        warningBursts(game.sound, remaining - kWarningSecond);
        countdown.warned = true;
    }
    drawCountdown(game.console, remaining);
    return expired;
}

// When a timed entry next has something to do: the countdown shows its next
// tenth, the warning second starts, or the time is up.
double nextChange(const Countdown& countdown, double now) {
    const double deadline = countdown.deadline;
    const long shown = std::lround((deadline - now) * 10.0);
    // The pattern rounds to the nearest tenth, halves upwards: a value gives
    // way to the one below once less than half a tenth above it remains.
    double next = deadline - (static_cast<double>(shown) - 0.5) / 10.0;
    const double warningStart = deadline - (kWarningSecond + 1);
    if (now < warningStart) {
        next = std::min(next, warningStart);
    }
    return std::min(next, deadline - kTimeoutMargin) + kPastTheChange;
}

// An entry ended before its time: warning bursts still sounding stop with it.
void endCountdown(Game& game, const Countdown& countdown) {
    if (countdown.warned && game.console.clock() < countdown.deadline - kWarningSecond) {
        warningBurstsOff(game.sound);
    }
}

}  // namespace

void flushKeyboard(Game& game) {
    for (int i = 0; i < 10; ++i) {
        game.console.pollKey();
    }
}

void waitForKey(Game& game) {
    nextKey(game.console, kNoDeadline);
}

LineResult editLine(Game& game, const LineRequest& request) {
    Console& console = game.console;
    LineResult result;
    flushKeyboard(game);
    console.moveCursor(request.row, request.column, true);
    // Computed in every mode, used only when timed.
    Countdown countdown{console.clock() + request.timeLimit};

    for (;;) {
        if (request.timed && countdownPass(game, countdown)) {
            result.timedOut = true;
            return result;
        }

        const std::string key = console.pollKey();
        toneOff(game.sound);
        if (key.empty()) {
            // Nothing to do until a key comes or the countdown must change.
            console.awaitKey(request.timed ? nextChange(countdown, console.clock()) : kNoDeadline);
            continue;
        }
        // Extended keys are two bytes starting with 0; only single bytes
        // can be typed.
        if (key.size() != 1) {
            continue;
        }
        const auto code = static_cast<unsigned char>(key[0]);
        const int length = static_cast<int>(result.text.size());
        switch (lineKey(code, length, request.refuseEmpty)) {
            case LineKey::kEnd:
                endCountdown(game, countdown);
                return result;
            case LineKey::kErase:
                eraseLast(console, result.text);
                continue;
            case LineKey::kIgnored:
                continue;
            case LineKey::kOther:
                break;
        }
        const unsigned char typed = typedCharacter(game.settings.spanishKeyboard, code, length);
        if (typed != 0 && length < request.maxLength) {
            const char c = static_cast<char>(typed);
            console.write(std::string_view(&c, 1));
            result.text += c;
        }
    }
}

}  // namespace qr
