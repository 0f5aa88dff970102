#include "screen/test_console.h"

#include <cstdio>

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

std::string TestConsole::pollKey() {
    ++polls_;
    now_ += pollStep;
    if (onPoll) {
        onPoll(*this);
    }
    if (!keys_.empty() && keys_.front().time <= now_) {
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
    if (clockValue > now_) {
        now_ = clockValue;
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
