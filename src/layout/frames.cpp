#include "layout/frames.h"

#include <algorithm>
#include <string>

#include "core/numbers.h"
#include "core/repeated.h"
#include "game/game.h"
#include "layout/layout.h"
#include "layout/places.h"
#include "screen/charset/cp437.h"
#include "screen/console.h"

namespace qr {

namespace {

void writeAt(Console& console, int row, int column, std::string_view text) {
    console.moveCursor(row, column, false);
    console.write(text);
}

}  // namespace

void drawDoubleFrame(Game& game) {
    Console& console = game.console;
    console.setColours(kYellow, kBlack);
    console.clearScreen();
    static const std::string top = cp437(" ╔") + repeated(cp437("═"), 64) + cp437("╗");
    static const std::string bottom = cp437(" ╚") + repeated(cp437("═"), 64) + cp437("╝");
    static const std::string side = cp437("║");
    writeAt(console, 1, 6, top);
    writeAt(console, 2, 7, cp437("╝"));
    writeAt(console, 2, 72, cp437("╚"));
    writeAt(console, 2, 6, cp437("╔"));
    writeAt(console, 2, 73, cp437("╗"));
    for (int row = 3; row <= 22; ++row) {
        writeAt(console, row, 6, side);
        writeAt(console, row, 73, side);
    }
    writeAt(console, 23, 6, cp437("╚"));
    writeAt(console, 23, 73, cp437("╝"));
    writeAt(console, 23, 7, cp437("╗"));
    writeAt(console, 23, 72, cp437("╔"));
    writeAt(console, 24, 6, bottom);
}

void drawStandardScreen(Game& game) {
    drawDoubleFrame(game);
    game.console.setColours(kRed, kBlack);
    showTitleRows(game, 2);
}

void drawInputBox(Game& game) {
    game.console.setColours(kYellow, kBlack);
    drawCentredBox(game, kInputBoxTop, 16, 1, BoxLines::kSingle);
}

void drawCentredBox(Game& game, int top, int innerWidth, int innerRows, BoxLines lines) {
    struct Pieces {
        const char* topLeft;
        const char* topRight;
        const char* bottomLeft;
        const char* bottomRight;
        const char* across;
        const char* down;
    };
    static constexpr Pieces kSingle = {"┌", "┐", "└", "┘", "─", "│"};
    static constexpr Pieces kDouble = {"╔", "╗", "╚", "╝", "═", "║"};
    const Pieces& p = lines == BoxLines::kSingle ? kSingle : kDouble;
    const std::string edge = repeated(cp437(p.across), innerWidth);
    const std::string side = cp437(p.down);
    showCentredText(game, top, cp437(p.topLeft) + edge + cp437(p.topRight));
    for (int row = 1; row <= innerRows; ++row) {
        showCentredText(game, top + row, side + std::string(innerWidth, ' ') + side);
    }
    showCentredText(game, top + innerRows + 1, cp437(p.bottomLeft) + edge + cp437(p.bottomRight));
}

void drawPanel(Game& game, int highlighted) {
    Console& console = game.console;
    const int player = game.state.currentPlayer;
    const Player& who = game.state.players[player];
    console.moveCursor(who.panelRow, who.panelColumn, false);
    if (highlighted == 1) {
        console.setColours(kBlack, kLightGrey);
    } else {
        console.setColours(kLightGrey, kBlack);
    }
    console.write(std::to_string(player) + ":" + who.name + "  " + textNumber(who.score), true);
    console.setColours(kLightGrey, kBlack);
}

void typeMessage(Game& game, int row, Text name, int leaderChar) {
    Console& console = game.console;
    const std::string& text = game.catalogue[name];
    const int lead = roundHalfUp((kFieldLength - static_cast<double>(text.size())) * 0.5);
    const std::string field = std::string(static_cast<std::size_t>(std::max(0, lead)), ' ') + text;
    const std::string leader(1, static_cast<char>(leaderChar));
    console.moveCursor(row, kFieldColumn, false);
    for (int k = 1; k <= kFieldLength; ++k) {
        console.write(leader);
        shortPause(game);
        console.moveCursor(row, console.cursorColumn() - 1, false);
        console.write(" ");
        console.moveCursor(row, kFieldColumn - 1 + k, false);
        if (static_cast<std::size_t>(k) <= field.size()) {
            console.write(field.substr(static_cast<std::size_t>(k - 1), 1));
        }
    }
}

void fillBlock(Game& game, int characterCode, int column, int top, int width, int bottom) {
    const std::string run(static_cast<std::size_t>(std::max(0, width)),
                          static_cast<char>(characterCode));
    for (int row = top; row < bottom; ++row) {
        writeAt(game.console, row, column, run);
    }
}

void showTitleRows(Game& game, int row) {
    Console& console = game.console;
    int at = row;
    for (Text name : kTitleRows) {
        const std::string& text = game.catalogue[name];
        console.moveCursor(at++, centringColumn(static_cast<int>(text.size())),
                           console.cursorVisible());
        console.write(text, true);
    }
}

void shortPause(Game& game) {
    Console& console = game.console;
    const double start = console.clock();
    console.sleepUntil(start + kShortPause);
}

void shortPauses(Game& game, int times) {
    for (int i = 0; i < times; ++i) {
        shortPause(game);
    }
}

}  // namespace qr
