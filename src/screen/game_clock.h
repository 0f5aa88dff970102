#pragma once
// The game's clock over a monotonic source of seconds that never stops (the
// terminal's CLOCK_MONOTONIC, a page's performance.now(), a test's virtual
// wall clock). Game time is the source's time less every span the player
// could not play: while held (the program stopped by Ctrl-Z, a window too
// small, a page hidden) it stands still, and a span left out afterwards (a
// stop nobody announced) is taken away as if held.
//
// Contract: readings of the source never run backwards; read() never runs
// backwards either. With nothing held or left out, read(s) is
// value + (s - source) as given at construction, exactly so when the two
// are the same number.

namespace qr {

class GameClock {
  public:
    // At the source's reading `source` the game clock shows `value`.
    GameClock(double value, double source) : offset_(source - value) {}

    // The game's time at the source's reading; while held, the time at
    // which the hold began.
    double read(double source) const { return held_ ? heldValue_ : source - offset_; }
    bool held() const { return held_; }
    // The source's reading at which the clock, going on unheld, shows the
    // value: what a platform's timer waits for.
    double sourceAt(double value) const { return value + offset_; }
    // From the source's reading on, the clock stands still. Holding what is
    // held already changes nothing.
    void hold(double source) {
        if (!held_) {
            heldValue_ = read(source);
            heldSince_ = source;
            held_ = true;
        }
    }
    // The clock goes on from where the hold left it.
    void release(double source) {
        if (held_) {
            offset_ += source - heldSince_;
            held_ = false;
        }
    }
    // Seconds that passed unplayable before now, learnt afterwards. A span
    // within a hold is part of the hold already: nothing more is taken.
    void leaveOut(double seconds) {
        if (!held_ && seconds > 0) {
            offset_ += seconds;
        }
    }

  private:
    double offset_;  // source less game time, outside holds
    double heldValue_ = 0;
    double heldSince_ = 0;
    bool held_ = false;
};

}  // namespace qr
