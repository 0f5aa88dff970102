#include "screen/console.h"

#include <algorithm>
#include <stdexcept>

namespace qr {

std::size_t ScreenModel::index(int row, int column) {
    if (!contains(row, column)) {
        throw std::out_of_range("screen position outside 25x80");
    }
    return static_cast<std::size_t>(row - 1) * kScreenColumns +
           static_cast<std::size_t>(column - 1);
}

void Console::clearScreen() {
    const Cell blank{' ', static_cast<std::uint8_t>(foreground_),
                     static_cast<std::uint8_t>(background_)};
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            screen_.at(row, column) = blank;
        }
    }
    cursorRow_ = 1;
    cursorColumn_ = 1;
    ++cellChanges_;
}

void Console::setColours(int foreground, int background) {
    if (foreground >= 0 && foreground <= 31) {
        foreground_ = foreground;
    }
    if (background >= 0 && background <= 7) {
        background_ = background;
    }
}

void Console::moveCursor(int row, int column, bool visible) {
    const int newRow = row == kUnchanged ? cursorRow_ : std::clamp(row, 1, kScreenRows);
    const int newColumn =
        column == kUnchanged ? cursorColumn_ : std::clamp(column, 1, kScreenColumns);
    if (newRow != cursorRow_ || newColumn != cursorColumn_ || visible != cursorVisible_) {
        cursorRow_ = newRow;
        cursorColumn_ = newColumn;
        cursorVisible_ = visible;
        ++changes_;
    }
}

void Console::showCursor(bool visible) {
    if (visible != cursorVisible_) {
        cursorVisible_ = visible;
        ++changes_;
    }
}

void Console::lineFeed() {
    if (cursorRow_ >= kScreenRows - 1) {
        for (int row = 1; row < kScreenRows - 1; ++row) {
            for (int column = 1; column <= kScreenColumns; ++column) {
                screen_.at(row, column) = screen_.at(row + 1, column);
            }
        }
        for (int column = 1; column <= kScreenColumns; ++column) {
            screen_.at(kScreenRows - 1, column) = Cell{' ', static_cast<std::uint8_t>(foreground_),
                                                       static_cast<std::uint8_t>(background_)};
        }
        cursorRow_ = kScreenRows - 1;
    } else {
        ++cursorRow_;
    }
    cursorColumn_ = 1;
    ++cellChanges_;
}

void Console::put(std::uint8_t character) {
    if (cursorColumn_ > kScreenColumns) {
        lineFeed();  // a write past column 80 goes on at the start of the next row
    }
    Cell& cell = screen_.at(cursorRow_, cursorColumn_);
    const Cell written{character, static_cast<std::uint8_t>(foreground_),
                       static_cast<std::uint8_t>(background_)};
    if (cell != written) {
        cell = written;
        ++cellChanges_;  // rewriting what a cell already shows changes nothing
    }
    ++cursorColumn_;
}

void Console::write(std::string_view text, bool withLineFeed) {
    for (char c : text) {
        put(static_cast<std::uint8_t>(c));
    }
    if (!text.empty()) {
        ++changes_;  // the cursor moved on
    }
    if (withLineFeed) {
        lineFeed();
    }
}

std::string nextKey(Console& console, double deadline) {
    std::string key = console.pollKey();
    while (key.empty() && console.clock() < deadline) {
        console.awaitKey(deadline);
        key = console.pollKey();
    }
    return key;
}

}  // namespace qr
