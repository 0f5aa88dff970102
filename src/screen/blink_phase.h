#pragma once
// The blink of the PC's blinking colours: shown for 0.45 s, hidden for
// 0.45 s, counted in real seconds from the console's start (not game time,
// so a blink goes on while the game's clock is held). A display keeps one
// BlinkPhase, asks it at every present whether the phase turned, and wakes
// at its next turn only while some cell blinks.

#include <cmath>

namespace qr {

class BlinkPhase {
  public:
    static constexpr double kHalfPeriod = 0.45;

    // A reading this close short of a turn is the turn: no clock a console
    // reads is finer, and a sleep to the turn that ends a rounding short of
    // it would otherwise wake again for the remainder.
    static constexpr double kTolerance = 1e-9;

    // Whether blinking cells show at the given real seconds.
    static bool shownAt(double seconds) { return halves(seconds) % 2 == 0; }
    // The first moment after the given real seconds when the phase turns.
    static double nextTurn(double seconds) {
        return static_cast<double>(halves(seconds) + 1) * kHalfPeriod;
    }

    // Moves the phase to the given real seconds; true when it turned since
    // the last update.
    bool update(double seconds) {
        const bool shown = shownAt(seconds);
        const bool turned = shown != shown_;
        shown_ = shown;
        return turned;
    }
    bool shown() const { return shown_; }

  private:
    // Half periods passed at the given real seconds.
    static long long halves(double seconds) {
        return static_cast<long long>(std::floor((seconds + kTolerance) / kHalfPeriod));
    }

    bool shown_ = true;
};

}  // namespace qr
