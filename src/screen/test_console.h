#pragma once
// A console in memory for tests: keys scripted at virtual times, a virtual
// clock that moves only when the game polls or waits, and the screen read
// back as text and colours.

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/game_clock.h"

namespace qr {

class TestConsole : public Console {
  public:
    // A morning start, far from midnight.
    explicit TestConsole(double startClock = 36000.0)
        : wall_(startClock), clock_(startClock, startClock) {}

    // Every poll moves the virtual clock on by this much.
    double pollStep = 0.001;
    // Called at every poll before a key is taken, so a test can type in
    // answer to what the screen shows; while the game waits for a key it is
    // called every pollStep as well, as if the game were polling.
    std::function<void(TestConsole&)> onPoll;
    // Called at every pause before the clock moves on: the game draws without
    // polling there, so this is where a test sees an animation's frames.
    std::function<void(TestConsole&)> onPause;
    // The same at every wait for a key.
    std::function<void(TestConsole&)> onWait;

    // Keys due at a virtual time are delivered in order by the first polls at
    // or after that time. Times are on the wall clock, which is the game's
    // clock while nothing was held (see holdAt).
    void typeAt(double time, std::string key);
    void typeTextAt(double time, std::string_view keys);  // one key per byte
    void typeNow(std::string key) { typeAt(wall(), std::move(key)); }
    void typeTextNow(std::string_view keys) { typeTextAt(wall(), keys); }
    void pressAt(double time, std::uint8_t scanCode) { typeAt(time, extendedKey(scanCode)); }
    std::size_t pendingKeys() const { return keys_.size(); }
    void advance(double seconds) { wall_ += seconds; }
    // From the wall time given, for the seconds given, the player cannot
    // play (the program is stopped, or the window too small): the game's
    // clock stands still, and keys typed meanwhile arrive afterwards.
    void holdAt(double time, double seconds);
    // The wall clock: the game's clock plus every hold already passed.
    double wall() const { return wall_; }

    std::string pollKey() override;
    double clock() override { return clock_.read(wall_); }
    void sleepUntil(double clockValue) override;
    // Moves the clock on to the first key due or to the value given. A wait
    // for a key alone with no key due and no onPoll to type one is a test
    // that would never end, and throws.
    void awaitKey(double clockValue) override;

    long polls() const { return polls_; }
    long pauses() const { return pauses_; }
    long waits() const { return waits_; }

    // The 80 cells of a row as UTF-8.
    std::string row(int row) const;
    // length cells from row, column as UTF-8.
    std::string text(int row, int column, int length) const;
    // The foreground of each cell of a row as one character: 0-9 and A-F for
    // colours 0 to 15, and g-v for their blinking forms 16 to 31.
    std::string foregrounds(int row) const;
    std::string backgrounds(int row) const;
    // All 25 rows, numbered, for failure messages.
    std::string dump() const;

  private:
    struct Key {
        double time;
        std::string key;
    };
    struct Hold {
        double start;  // wall time
        double seconds;
    };
    // Moves the game's clock to the value, passing the holds on the way.
    void moveClockTo(double clockValue);
    // Passes the first hold due: the wall clock moves on by its length,
    // the game's clock stands still.
    static void passHold(const Hold& hold, double& wall, GameClock& clock);
    // The game's clock when the wall clock shows the time.
    double clockAt(double wallTime) const;
    bool keyDue() const { return !keys_.empty() && keys_.front().time <= wall(); }

    double wall_;
    GameClock clock_;  // over the wall clock
    long polls_ = 0;
    long pauses_ = 0;
    long waits_ = 0;
    std::deque<Key> keys_;
    std::deque<Hold> holds_;  // in time order, not yet reached
};

}  // namespace qr
