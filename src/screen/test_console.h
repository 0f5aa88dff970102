#pragma once
// A console in memory for tests: the console core over a virtual platform.
// Keys are scripted at virtual times, the platform's real seconds are a
// virtual wall clock that moves only when the game polls or waits, and the
// screen is read back as text and colours. Everything between, the game
// clock and its holds, the hidden rule, the read-ahead cap, the blink and
// the damage tracking, is the core's, as on the terminal and the page.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/console_core.h"
#include "screen/screen_damage.h"

namespace qr {

class TestConsole : public ConsoleCore {
  public:
    // A morning start, far from midnight.
    explicit TestConsole(double startClock = 36000.0)
        : ConsoleCore(startClock, startClock), wall_(startClock) {}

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
    // Keys typed and not yet taken by a poll: those still with the platform
    // and those the core has read ahead.
    std::size_t pendingKeys() const { return script_.size() + keysAhead(); }
    std::size_t keysReadAhead() const { return keysAhead(); }
    // The wall clock moves on, with the holds and hidden spells on the way.
    void advance(double seconds) { passTo(wall_ + seconds, false); }
    // From the wall time given, for the seconds given, the program is
    // stopped (Ctrl-Z, then fg): it runs nothing, the game's clock stands
    // still, and keys typed meanwhile arrive afterwards. A start already
    // past is now.
    void holdAt(double time, double seconds);
    // From the wall time given, for the seconds given, the window is too
    // small (or the page hidden): the game goes on running but cannot be
    // seen, so its clock stands still, polls give no key and keys wait.
    void hideAt(double time, double seconds);
    // The wall clock: the game's clock plus every hold already passed.
    double wall() const { return wall_; }

    std::string pollKey() override;
    void sleepUntil(double clockValue) override;
    // Moves the clock on to the first key due or to the value given. A wait
    // for a key alone with no key due and no onPoll to type one is a test
    // that would never end, and throws; so does one of more than an hour.
    void awaitKey(double clockValue) override;

    long polls() const { return polls_; }
    long pauses() const { return pauses_; }
    long waits() const { return waits_; }
    // The times the platform slept and woke (each a wake-up of a real
    // process): by time, by a key or by an event, but not a look that
    // found something at once.
    long wakeUps() const { return wakeUps_; }
    using ConsoleCore::hidden;

    // The 80 cells of a row as UTF-8.
    std::string row(int row) const;
    // length cells from row, column as UTF-8.
    std::string text(int row, int column, int length) const;
    // The foreground of each cell of a row as one character: 0-9 and A-F for
    // colours 0 to 15, and g-v for their blinking forms 16 to 31.
    std::string foregrounds(int row) const;
    std::string backgrounds(int row) const;
    // A row as the display last showed it: what the core's damage tracking
    // drew, a blinking cell a blank while the blink hides it.
    std::string shownRow(int row) const;
    // Cells the display was given since the start, a repaint's included.
    long cellsDrawn() const { return display_.drawn; }
    // All 25 rows, numbered, for failure messages.
    std::string dump() const;

  protected:
    Woken block(double seconds, bool watchInput) override;
    void readInput() override;
    void present() override;
    double realSeconds() override { return wall_; }

  private:
    struct Key {
        double time;
        std::string key;
    };
    // A change of what the platform does, at a wall time.
    struct Turn {
        enum Kind { kStop, kHide, kShow } kind;
        double time;
        double seconds;  // a stop's length
    };
    // What the display shows, one character a cell.
    struct Display : Renderer {
        std::array<std::uint8_t, kScreenCells> characters{};
        long drawn = 0;
        void clearAll() override { characters.fill(' '); }
        void drawCell(int row, int column, const Cell& cell, bool blinkShown,
                      bool afterClear) override;
    };

    void addTurn(Turn turn);
    // Moves the wall clock on to the time, passing the turns due on the
    // way: a stop whole (the wall moves on by its length, and the time with
    // it, as a stopped program sees no time go by), a hidden spell's start
    // and end as they come. With stopAtTurn it ends at the first turn.
    // Returns whether a turn was passed.
    bool passTo(double time, bool stopAtTurn);
    void passTurn(const Turn& turn);
    bool keyDue() const { return !script_.empty() && script_.front().time <= wall_; }

    double wall_;
    long polls_ = 0;
    long pauses_ = 0;
    long waits_ = 0;
    long wakeUps_ = 0;
    bool waiting_ = false;  // within awaitKey: onPoll is called as time goes
    double waitStart_ = 0;  // the wall time it began
    std::deque<Key> script_;
    std::deque<Turn> turns_;  // in time order, not yet reached
    Display display_;
};

}  // namespace qr
