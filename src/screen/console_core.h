#pragma once
// The part of a real console that is the same on every platform (the
// terminal, a web page): the game's clock with its holds, the blink, the
// damage tracking, the rule for a display too small (or hidden) to show
// the game, the cap on keys read ahead, and the waits of the Console
// interface, all over four things a platform supplies:
//
//   block(seconds, watchInput)  sleeps until input (when watched), an event
//                               of the platform (a signal of the terminal,
//                               the page's visibility changing), or the
//                               seconds; never longer. seconds may be
//                               kNoDeadline.
//   readInput()                 takes what input the platform has, queues
//                               the finished keys with queueKey(), and says
//                               with setInputMayBePending() whether more may
//                               be held where block() cannot see it.
//   present()                   shows the model now: usually showCells()
//                               with the platform's Renderer, then the
//                               cursor. Does nothing while hidden.
//   realSeconds()               monotonic seconds, realAtStart when the
//                               console began (the clock's source, and
//                               the blink's).
//
// The rules the core keeps:
// - pollKey never waits (block(0)); it shows the model, and while hidden
//   gives no key: keys typed meanwhile wait for the game to be seen.
// - The game clock stands still while hidden (setHidden) or held
//   (holdClock, for a stop the platform makes itself); its waits then end
//   by nothing but input or a platform event, never by time.
// - At most kMostKeysAhead keys are read ahead; beyond that they stay with
//   the platform (the terminal's own buffer) and input is not watched.
// - A wait wakes for the blink's turn only while some shown cell blinks.

#include <cstddef>
#include <deque>
#include <string>

#include "screen/blink_phase.h"
#include "screen/console.h"
#include "screen/game_clock.h"
#include "screen/screen_damage.h"

namespace qr {

class ConsoleCore : public Console {
  public:
    // Keys read ahead while sleeping; beyond this they wait on the platform.
    static constexpr std::size_t kMostKeysAhead = 64;

    // The game clock shows clockAtStart when realSeconds() shows
    // realAtStart, where the blink's count begins too.
    explicit ConsoleCore(double clockAtStart, double realAtStart = 0.0)
        : clock_(clockAtStart, realAtStart), realAtStart_(realAtStart) {}

    std::string pollKey() override;
    double clock() override;
    void sleepUntil(double clockValue) override;
    void awaitKey(double clockValue) override;

  protected:
    enum class Woken { kByTime, kByInput, kByEvent };
    virtual Woken block(double seconds, bool watchInput) = 0;
    virtual void readInput() = 0;
    virtual void present() = 0;
    virtual double realSeconds() = 0;

    // Called by readInput for each finished key, in order.
    void queueKey(std::string key) { keys_.push_back(std::move(key)); }
    std::size_t keysAhead() const { return keys_.size(); }
    void setInputMayBePending(bool pending) { inputMayBePending_ = pending; }

    // Too small or hidden: the game cannot be seen, so its clock holds and
    // keys wait. Shown again: the clock goes on (unless held) and every cell
    // is drawn afresh.
    void setHidden(bool hidden);
    bool hidden() const { return hidden_; }
    // A stop of the platform's own making (Ctrl-Z): the clock stands still
    // from holdClock() to releaseClock(), which then lets it go on unless
    // the game is hidden.
    void holdClock();
    void releaseClock();
    GameClock& gameClock() { return clock_; }

    // Moves the blink on and draws what changed in rows 1 to rows through
    // the renderer: the heart of a present().
    void showCells(Renderer& renderer, int rows);
    bool blinkShown() const { return blink_.shown(); }
    ScreenDamage& damage() { return damage_; }

  private:
    // Waits (with forKey, also ends at a key) until the clock shows the value.
    void waitUntil(double clockValue, bool forKey);

    // Real seconds since the console began: the blink's time.
    double blinkSeconds() { return realSeconds() - realAtStart_; }

    GameClock clock_;
    double realAtStart_;
    BlinkPhase blink_;
    ScreenDamage damage_;
    std::deque<std::string> keys_;
    bool hidden_ = false;
    bool inputMayBePending_ = true;  // until a first read says otherwise
};

}  // namespace qr
