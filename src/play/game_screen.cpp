#include "play/game_screen.h"

#include <string>

#include "core/repeated.h"
#include "game/game.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "screen/charset/cp437.h"
#include "screen/console.h"

namespace qr {

namespace {

// The player box and the answer box share one shape: 23 columns inside.
constexpr int kBoxInside = 23;

}  // namespace

void drawGameScreen(Game& game) {
    static const std::string separator = cp437("╠") + repeated(cp437("═"), 66) + cp437("╣");
    static const std::string smallTop =
        cp437("╒══════╕") + std::string(26, ' ') + cp437("╒══════╕");
    static const std::string smallMiddle =
        cp437("│      │") + std::string(26, ' ') + cp437("│ 00:0 │");
    static const std::string smallBottom =
        cp437("╘══════╛") + std::string(26, ' ') + cp437("╘══════╛");

    Console& console = game.console;
    console.setColours(kYellow, kBlack);
    console.clearScreen();
    drawDoubleFrame(game);
    showCentredText(game, 5, separator);

    console.setColours(kRed, kBlack);
    drawCentredBox(game, 6, kBoxInside, 1, BoxLines::kSingle);

    console.setColours(kGreen, kBlack);
    showCentredText(game, 9, smallTop);
    showCentredText(game, 10, smallMiddle);
    showCentredText(game, 11, smallBottom);

    console.setColours(kYellow, kBlack);
    showCentredText(game, 12, separator);

    console.setColours(kLightRed, kBlack);
    drawCentredBox(game, 20, kBoxInside, 1, BoxLines::kSingle);

    // The panels are drawn through currentPlayer; whoever called us gets
    // their player back, so a redraw cannot move a turn to someone else.
    GameState& state = game.state;
    const int caller = state.currentPlayer;
    for (state.currentPlayer = 1; state.currentPlayer <= state.playerCount; ++state.currentPlayer) {
        drawPanel(game, 0);
    }
    state.currentPlayer = caller;
    console.setColours(kLightGrey, kBlack);
}

}  // namespace qr
