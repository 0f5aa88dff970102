#include "screen/test_console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "screen/charset/cp437.h"

namespace qr {

namespace {

// Longer than any wait of a game: a script that never types.
constexpr double kGiveUp = 3600.0;

}  // namespace

void TestConsole::typeAt(double time, std::string key) {
    auto position = script_.end();
    while (position != script_.begin() && std::prev(position)->time > time) {
        --position;
    }
    script_.insert(position, Key{time, std::move(key)});
}

void TestConsole::typeTextAt(double time, std::string_view keys) {
    for (char c : keys) {
        typeAt(time, std::string(1, c));
    }
}

void TestConsole::addTurn(Turn turn) {
    turn.time = std::max(turn.time, wall_);  // one set in the past comes now
    auto position = turns_.end();
    while (position != turns_.begin() && std::prev(position)->time > turn.time) {
        --position;
    }
    turns_.insert(position, turn);
}

void TestConsole::holdAt(double time, double seconds) {
    addTurn({Turn::kStop, time, seconds});
}

void TestConsole::hideAt(double time, double seconds) {
    addTurn({Turn::kHide, time, 0});
    addTurn({Turn::kShow, std::max(time, wall_) + seconds, 0});
}

void TestConsole::passTurn(const Turn& turn) {
    wall_ = std::max(wall_, turn.time);
    switch (turn.kind) {
        case Turn::kStop:
            // As the terminal does on its stop and continue signals.
            holdClock();
            wall_ += turn.seconds;
            releaseClock();
            damage().invalidate();
            break;
        case Turn::kHide:
            setHidden(true);
            break;
        case Turn::kShow:
            setHidden(false);
            break;
    }
}

bool TestConsole::passTo(double time, bool stopAtTurn) {
    bool passed = false;
    while (!turns_.empty() && turns_.front().time <= time) {
        const Turn turn = turns_.front();
        turns_.pop_front();
        passTurn(turn);
        passed = true;
        if (turn.kind == Turn::kStop) {
            time += turn.seconds;  // a stopped program saw none of it go by
        }
        if (stopAtTurn) {
            return true;
        }
    }
    wall_ = std::max(wall_, time);
    return passed;
}

TestConsole::Woken TestConsole::block(double seconds, bool watchInput) {
    if (watchInput && keyDue()) {
        if (keysAhead() >= kMostKeysAhead) {
            // It would be woken at once, again and again, by keys it may
            // not read: the terminal would spin.
            throw std::logic_error("input watched with the keys read ahead at the cap");
        }
        return Woken::kByInput;  // a look that finds a key sleeps not at all
    }
    const double start = wall_;
    double until = wall_ + seconds;
    if (seconds > 0 && until == wall_) {
        until = std::nextafter(wall_, kNoDeadline);  // less than the clock's last digit
    }
    if (watchInput && !script_.empty()) {
        until = std::min(until, std::max(wall_, script_.front().time));
    }
    const bool polling = waiting_ && onPoll;
    if (polling) {
        until = std::min(until, wall_ + pollStep);
    }
    if (until == kNoDeadline && turns_.empty()) {
        throw std::logic_error("the game waits for a key that no one types:\n" + dump());
    }
    if (waiting_ && until != kNoDeadline && until - waitStart_ > kGiveUp) {
        throw std::logic_error("the game waited an hour for a key:\n" + dump());
    }
    const bool turned = passTo(until, true);
    if (wall_ > start) {  // a turn due already is found at once, as a key is
        ++wakeUps_;
    }
    if (polling) {
        onPoll(*this);
    }
    if (turned) {
        return Woken::kByEvent;
    }
    return watchInput && keyDue() ? Woken::kByInput : Woken::kByTime;
}

void TestConsole::readInput() {
    // The platform's buffer hands over what is due, as far as the cap.
    while (keyDue() && keysAhead() < kMostKeysAhead) {
        queueKey(std::move(script_.front().key));
        script_.pop_front();
    }
    setInputMayBePending(false);  // block() sees every key there is
}

void TestConsole::present() {
    if (!hidden()) {
        showCells(display_, kScreenRows);
    }
}

void TestConsole::Display::drawCell(int row, int column, const Cell& cell, bool blinkShown,
                                    bool /*afterClear*/) {
    const bool blanked = (cell.foreground & kBlinking) != 0 && !blinkShown;
    characters[static_cast<std::size_t>(row - 1) * kScreenColumns +
               static_cast<std::size_t>(column - 1)] = blanked ? ' ' : cell.character;
    ++drawn;
}

std::string TestConsole::pollKey() {
    ++polls_;
    passTo(wall_ + pollStep, false);
    if (onPoll) {
        onPoll(*this);
    }
    return ConsoleCore::pollKey();
}

void TestConsole::sleepUntil(double clockValue) {
    ++pauses_;
    if (onPause) {
        onPause(*this);
    }
    ConsoleCore::sleepUntil(clockValue);
}

void TestConsole::awaitKey(double clockValue) {
    ++waits_;
    if (onWait) {
        onWait(*this);
    }
    struct Waiting {
        bool& flag;
        explicit Waiting(bool& f) : flag(f) { flag = true; }
        ~Waiting() { flag = false; }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
    } waiting(waiting_);
    waitStart_ = wall_;
    ConsoleCore::awaitKey(clockValue);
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

std::string TestConsole::shownRow(int row) const {
    std::string out;
    for (int c = 1; c <= kScreenColumns; ++c) {
        appendUtf8(out, cp437ToUnicode(
                            display_.characters[static_cast<std::size_t>(row - 1) * kScreenColumns +
                                                static_cast<std::size_t>(c - 1)]));
    }
    return out;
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
