#include "core/game_state.h"

namespace qr {

GameState startState() {
    GameState state;
    static constexpr int kPanelRows[] = {2, 2, 4, 4};
    static constexpr int kPanelColumns[] = {11, 50, 11, 50};
    for (int player = 1; player <= kMaxPlayers; ++player) {
        state.players[player].panelRow = kPanelRows[player - 1];
        state.players[player].panelColumn = kPanelColumns[player - 1];
    }
    state.blankLine = std::string(70, ' ');
    state.bankShuffled = false;
    state.questionsRemaining = 0;
    state.playerCount = 1;
    return state;
}

}  // namespace qr
