#include "results/results.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/numbers.h"
#include "core/repeated.h"
#include "game/game.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "screen/catalogue.h"
#include "screen/charset/cp437.h"
#include "screen/console.h"

namespace qr {

namespace {

constexpr int kBarLength = 20;
constexpr int kPercentPerBlock = 5;
constexpr int kFullBarColour = kBlinking + kYellow;

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string paddedName(const std::string& name) {
    std::string out = name.substr(0, kNameLength);
    out.resize(kNameLength, ' ');
    return out;
}

// Player numbers best first, by the pairwise exchange the table has always
// used: ties are never swapped, yet a later swap can reorder them.
void rankPlayers(GameState& state, int count) {
    for (int i = 1; i <= count; ++i) {
        state.rankOrder[i] = i;
    }
    for (int k = 1; k < count; ++k) {
        for (int l = k + 1; l <= count; ++l) {
            if (state.players[state.rankOrder[k]].score < state.players[state.rankOrder[l]].score) {
                std::swap(state.rankOrder[k], state.rankOrder[l]);
            }
        }
    }
}

int topRow(int position, int playerCount) {
    return 5 * position - 3 * playerCount + 15;
}

}  // namespace

int effectivenessOf(int score, int possiblePoints) {
    // No possible points means no question was put: nothing to divide by.
    if (possiblePoints <= 0) {
        return 0;
    }
    // The whole part of score / possible * 100 + 0.5, in whole numbers so
    // that an exact half (425 of 680) cannot slip below by rounding error.
    const long numerator = 200L * std::max(score, 0) + possiblePoints;
    const long percent = numerator / (2L * possiblePoints);
    return static_cast<int>(std::min(percent, 100L));
}

void drawResultBox(Game& game, int top) {
    drawCentredBox(game, top, 50, 3, BoxLines::kDouble);
}

void showResults(Game& game) {
    GameState& state = game.state;
    Console& console = game.console;
    const int count = std::clamp(state.playerCount, 1, kMaxPlayers);
    rankPlayers(state, count);

    // The heading keeps whatever foreground the screen before left.
    console.setColours(console.foreground(), kBlack);
    console.clearScreen();
    showCentredText(game, 1, "****** TABLA DE RESULTADOS ******");

    for (int position = 0; position < count; ++position) {
        console.setColours(position + kGreen);
        drawResultBox(game, topRow(position, count));
    }

    static const std::string fullBlock = cp437("█");
    static const std::string shadedBlock = cp437("▒");
    for (int position = 0; position < count; ++position) {
        Player& player = state.players[state.rankOrder[position + 1]];
        const int top = topRow(position, count);
        std::string first =
            paddedName(player.name) + ":" + rightAligned(textNumber(player.score), 6);

        player.effectiveness = effectivenessOf(player.score, player.possiblePoints);
        const int blocks = std::clamp(player.effectiveness / kPercentPerBlock, 0, kBarLength);
        if (blocks == kBarLength) {
            console.setColours(kFullBarColour);
            drawResultBox(game, top);
            console.setColours(kYellow);
        }

        first += " Pts." + std::string(7, ' ') + repeated(fullBlock, blocks) +
                 repeated(shadedBlock, kBarLength - blocks);
        showCentredText(game, top + 1, first);

        const std::string percent = "  " + textNumber(player.effectiveness) + " %";
        showCentredText(game, top + 3,
                        "POSIBLES  :" + rightAligned(textNumber(player.possiblePoints), 6) +
                            " Pts." + std::string(9, ' ') +
                            "EFECTIVIDAD :" + percent.substr(percent.size() - 5));
    }

    flushKeyboard(game);
    showCentredText(game, 24, "PARA CONTINUAR PULSE UNA TECLA");
    waitForKey(game);
}

}  // namespace qr
