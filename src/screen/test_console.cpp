#include "screen/test_console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "screen/charset/cp437.h"

namespace qr {

void TestConsole::typeAt(double time, std::string key) {
    auto position = keys_.end();
    while (position != keys_.begin() && std::prev(position)->time > time) {
        --position;
    }
    keys_.insert(position, Key{time, std::move(key)});
}

void TestConsole::typeTextAt(double time, std::string_view keys) {
    for (char c : keys) {
        typeAt(time, std::string(1, c));
    }
}

void TestConsole::holdAt(double time, double seconds) {
    auto position = holds_.end();
    while (position != holds_.begin() && std::prev(position)->start > time) {
        --position;
    }
    holds_.insert(position, Hold{time, seconds});
}

void TestConsole::passHold(const Hold& hold, double& wall, GameClock& clock) {
    const double start = std::max(hold.start, wall);  // one set in the past starts now
    clock.hold(start);
    wall = start + hold.seconds;
    clock.release(wall);
}

void TestConsole::moveClockTo(double clockValue) {
    // A hold reached on the way stops the game's clock for its length.
    while (!holds_.empty() && holds_.front().start <= clock_.sourceAt(clockValue)) {
        passHold(holds_.front(), wall_, clock_);
        holds_.pop_front();
    }
    if (clock() < clockValue) {
        wall_ = std::max(wall_, clock_.sourceAt(clockValue));
        // Past any rounding of the holds' sum, so the clock shows the value.
        while (clock() < clockValue) {
            wall_ = std::nextafter(wall_, kNoDeadline);
        }
    }
}

double TestConsole::clockAt(double wallTime) const {
    GameClock clock = clock_;
    double wall = wall_;
    for (const Hold& hold : holds_) {
        if (hold.start >= wallTime) {
            break;
        }
        if (wallTime < std::max(hold.start, wall) + hold.seconds) {
            return clock.read(std::max(hold.start, wall));  // within the hold: when it began
        }
        passHold(hold, wall, clock);
    }
    return clock.read(std::max(wallTime, wall));
}

std::string TestConsole::pollKey() {
    ++polls_;
    moveClockTo(clock() + pollStep);
    if (onPoll) {
        onPoll(*this);
    }
    if (keyDue()) {
        std::string key = std::move(keys_.front().key);
        keys_.pop_front();
        return key;
    }
    return {};
}

void TestConsole::sleepUntil(double clockValue) {
    ++pauses_;
    if (onPause) {
        onPause(*this);
    }
    moveClockTo(clockValue);
}

void TestConsole::awaitKey(double clockValue) {
    ++waits_;
    if (onWait) {
        onWait(*this);
    }
    // Longer than any wait of a game: a script that never types.
    constexpr double kGiveUp = 3600.0;
    const double start = clock();
    while (!keyDue() && clock() < clockValue) {
        const double now = clock();
        double next = clockValue;
        if (!keys_.empty()) {
            next = std::min(next, std::max(now, clockAt(keys_.front().time)));
        }
        if (onPoll) {
            next = std::min(next, now + pollStep);
        } else if (next == kNoDeadline) {
            throw std::logic_error("the game waits for a key that no one types:\n" + dump());
        }
        if (next - start > kGiveUp) {
            throw std::logic_error("the game waited an hour for a key:\n" + dump());
        }
        moveClockTo(next);
        if (onPoll) {
            onPoll(*this);
        }
    }
}

std::string TestConsole::text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= kScreenColumns; ++c) {
        appendUtf8(out, cp437ToUnicode(screen().at(row, c).character));
    }
    return out;
}

std::string TestConsole::row(int row) const {
    return text(row, 1, kScreenColumns);
}

std::string TestConsole::foregrounds(int row) const {
    static constexpr char kDigits[] = "0123456789ABCDEFghijklmnopqrstuv";
    std::string out;
    for (int c = 1; c <= kScreenColumns; ++c) {
        out += kDigits[screen().at(row, c).foreground & 31];
    }
    return out;
}

std::string TestConsole::backgrounds(int row) const {
    std::string out;
    for (int c = 1; c <= kScreenColumns; ++c) {
        out += static_cast<char>('0' + (screen().at(row, c).background & 7));
    }
    return out;
}

std::string TestConsole::dump() const {
    std::string out;
    char label[8];
    for (int r = 1; r <= kScreenRows; ++r) {
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label;
        out += row(r);
        out += "|\n";
    }
    return out;
}

}  // namespace qr
