#include "layout/layout.h"

#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "layout/wrapping/wrapping.h"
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
    const std::string_view text = game.catalogue[name];
    Console& console = game.console;
    const bool visible = console.cursorVisible();
    int line = row;
    for (const WrappedRow& piece : wrappedRows(text, kWrapLimitColumn - column)) {
        if (line > kScreenRows) {
            break;  // the rest would fall off the screen
        }
        console.moveCursor(line, column, visible);
        if (piece.length > 0) {
            console.write(text.substr(piece.from, piece.length));
        }
        line += 2;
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
