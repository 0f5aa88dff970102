#pragma once
// A console in memory for tests: keys scripted at virtual times, a virtual
// clock that moves only when the game polls or waits, and the screen read
// back as text and colours.

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace qr {

class TestConsole : public Console {
  public:
    // A morning start, far from midnight.
    explicit TestConsole(double startClock = 36000.0) : now_(startClock) {}

    // Every poll moves the virtual clock on by this much.
    double pollStep = 0.001;
    // Called at every poll before a key is taken, so a test can type in
    // answer to what the screen shows.
    std::function<void(TestConsole&)> onPoll;
    // Called at every wait before the clock moves on: the game draws without
    // polling there, so this is where a test sees an animation's frames.
    std::function<void(TestConsole&)> onPause;

    // Keys due at a virtual time are delivered in order by the first polls at
    // or after that time.
    void typeAt(double time, std::string key);
    void typeTextAt(double time, std::string_view keys);  // one key per byte
    void typeNow(std::string key) { typeAt(now_, std::move(key)); }
    void typeTextNow(std::string_view keys) { typeTextAt(now_, keys); }
    void pressAt(double time, std::uint8_t scanCode) { typeAt(time, extendedKey(scanCode)); }
    std::size_t pendingKeys() const { return keys_.size(); }
    void advance(double seconds) { now_ += seconds; }

    std::string pollKey() override;
    double clock() override { return now_; }
    void sleepUntil(double clockValue) override;

    long polls() const { return polls_; }
    long pauses() const { return pauses_; }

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
    double now_;
    long polls_ = 0;
    long pauses_ = 0;
    std::deque<Key> keys_;
};

}  // namespace qr
