#include "layout/layout.h"

#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "screen/console.h"

namespace qr {

int roundHalfUp(double value) {
    return static_cast<int>(std::floor(value + 0.5));
}

int centringColumn(int length) {
    return std::max(1, roundHalfUp(40.0 - length * 0.5));
}

void showCentred(Game& game, int row, Text name) {
    const std::string& text = game.catalogue[name];
    Console& console = game.console;
    console.moveCursor(row, centringColumn(static_cast<int>(text.size())), console.cursorVisible());
    console.write(text);
}

void showCentredText(Game& game, int row, std::string text) {
    setWorkLine(game, std::move(text));
    showCentred(game, row, Text::kWorkLine);
}

void showWrapped(Game& game, int row, int column, Text name) {
    const std::string& text = game.catalogue[name];
    Console& console = game.console;
    const bool visible = console.cursorVisible();
    const long length = static_cast<long>(text.size());
    const long width = 73 - column;
    if (length < width) {
        console.moveCursor(row, column, visible);
        console.write(text);
        return;
    }
    // Positions count from 1, as in the wrap rule; at(p) is the character at p.
    auto at = [&](long p) { return text[static_cast<std::size_t>(p - 1)]; };
    auto piece = [&](long from, long to) {  // positions from..to inclusive
        return std::string_view(text).substr(static_cast<std::size_t>(from - 1),
                                             static_cast<std::size_t>(std::max(0L, to - from + 1)));
    };
    long p = 1;
    for (long k = 0; k <= length / width + 2; ++k) {
        const int line = row + 2 * static_cast<int>(k);
        if (line > kScreenRows) {
            break;  // the rest would fall off the screen
        }
        console.moveCursor(line, column, visible);
        const long remaining = length - p + 1;
        if (remaining < width) {
            if (remaining > 0) {
                console.write(piece(p, length));
            }
            p += width + 1;
            continue;
        }
        long breakAt = 0;
        for (long q = std::min(p + width, length); q >= p; --q) {
            if (at(q) == ' ') {
                breakAt = q;
                break;
            }
        }
        if (breakAt == 0) {
            ++p;  // a word longer than the row: this row stays empty
            continue;
        }
        console.write(piece(p, breakAt - 1));
        p = breakAt + 1;
    }
}

void blankField(Game& game, int row, int column, int width) {
    const auto& blanks = game.state.blankLine;
    const auto count = static_cast<std::size_t>(std::clamp(width, 0, 70));
    Console& console = game.console;
    console.moveCursor(row, column, console.cursorVisible());
    console.write(std::string_view(blanks).substr(0, std::min(count, blanks.size())));
}

}  // namespace qr
