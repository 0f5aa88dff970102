#include "setup/setup.h"

#include <string>

#include "core/numbers.h"
#include "game/game.h"
#include "input/confirm.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "layout/places.h"
#include "screen/console.h"

namespace qr {

namespace {

constexpr int kBlankWidth = 60;
constexpr int kValueRow = 15;
constexpr int kQuestionRow = 17;
constexpr int kEstimateRow = 19;

// A text of the setup's own, shown through the work line like any other.
void showOwnText(Game& game, int row, int column, std::string text) {
    setWorkLine(game, std::move(text));
    showWrapped(game, row, column, Text::kWorkLine);
}

void write(Game& game, int colour, const std::string& text) {
    game.console.setColours(colour);
    game.console.write(text);
}

// The question under a value just entered, then the answer.
bool confirmAt(Game& game, int row, int column) {
    game.console.setColours(kYellow);
    showWrapped(game, row, column, Text::kConfirmQuestion);
    return askYesNo(game);
}

std::string entry(Game& game, int column, int maxLength, bool refuseEmpty) {
    game.console.setColours(kYellow);
    LineRequest request{.row = kInputBoxRow,
                        .column = column,
                        .maxLength = maxLength,
                        .timed = false,
                        .timeLimit = 0,
                        .refuseEmpty = refuseEmpty};
    return editLine(game, request).text;
}

// Asks in the box until the typed text is one of the allowed values.
// A refused entry stays on screen until the next one types over it.
int askNumber(Game& game, int hintColumn, std::initializer_list<int> allowed) {
    for (;;) {
        game.console.setColours(kLightRed);
        showWrapped(game, 13, hintColumn, Text::kCorrectWithBackspace);
        const std::string text = entry(game, 39, 2, true);
        for (int value : allowed) {
            if (text == std::to_string(value)) {
                return value;
            }
        }
    }
}

void blankRows(Game& game, int column, std::initializer_list<int> rows) {
    for (int row : rows) {
        blankField(game, row, column, kBlankWidth);
    }
}

int enterPlayerCount(Game& game) {
    drawStandardScreen(game);
    game.console.setColours(kGreen);
    showWrapped(game, 7, 9, Text::kUpToFourPlayers);
    showWrapped(game, 9, 9, Text::kTypePlayerCount);
    showWrapped(game, 11, 9, Text::kThenPressReturn);
    for (;;) {
        drawInputBox(game);
        game.console.setColours(kLightRed);
        showWrapped(game, 13, 9, Text::kCorrectWithBackspace);
        std::string text;
        do {
            text = entry(game, 39, 1, false);
        } while (text.size() != 1 || text[0] < '1' || text[0] > '4');
        game.state.playerCount = text[0] - '0';

        game.console.setColours(kYellow);
        showWrapped(game, kValueRow, 9, Text::kPlayerCountLabel);
        write(game, kYellow, " : ");
        write(game, kLightGreen, plainNumber(game.state.playerCount));
        if (confirmAt(game, kQuestionRow, 9)) {
            return game.state.playerCount;
        }
        blankRows(game, 9, {kValueRow, kQuestionRow});
    }
}

void enterName(Game& game, int player) {
    Console& console = game.console;
    drawStandardScreen(game);
    console.setColours(kYellow);
    showWrapped(game, 9, 9, Text::kTypeName);
    console.showCursor(false);
    write(game, kLightGreen, plainNumber(player));
    console.setColours(kYellow);
    showWrapped(game, 9, console.cursorColumn(), Text::kUpToTenLetters);
    showWrapped(game, 11, 9, Text::kThenPressReturn);
    for (;;) {
        drawInputBox(game);
        console.setColours(kLightRed);
        showWrapped(game, 13, 9, Text::kCorrectWithBackspace);
        const std::string typed = entry(game, 35, kNameLength, true);
        std::string& name = game.state.players[player].name;
        name = (typed + std::string(kNameLength, ' ')).substr(0, kNameLength);

        console.setColours(kMagenta);
        showWrapped(game, kValueRow, 9, Text::kNameLabel);
        write(game, kLightGreen, plainNumber(player) + ": " + name + " ");
        if (confirmAt(game, kQuestionRow, 9)) {
            return;
        }
        blankRows(game, 9, {kValueRow, kQuestionRow});
    }
}

void enterTimeLimit(Game& game) {
    drawStandardScreen(game);
    game.console.setColours(kGreen);
    showWrapped(game, 7, 9, Text::kTimeLimits);
    for (;;) {
        game.console.setColours(kCyan);
        // Other screens reuse the work line, so the prompt is put back each time.
        showOwnText(game, 9, 9, "ESCRIBA EL TIEMPO ELEGIDO");
        showWrapped(game, 11, 9, Text::kThenPressReturn);
        drawInputBox(game);
        game.state.timeLimit = askNumber(game, 9, {20, 40, 60});

        game.console.setColours(kMagenta);
        showWrapped(game, kValueRow, 9, Text::kTimeLabel);
        write(game, kLightGreen, " : " + plainNumber(game.state.timeLimit));
        write(game, kMagenta, "SEGUNDOS");
        if (confirmAt(game, kQuestionRow, 9)) {
            return;
        }
        blankRows(game, 9, {kValueRow, kQuestionRow});
    }
}

// Minutes the game should take, fraction dropped; integers keep exact
// multiples of an hour exact.
int estimatedMinutes(const GameState& state) {
    return (15 + state.timeLimit) * state.questionsPerPlayer * state.playerCount / 60;
}

void enterQuestionCount(Game& game) {
    Console& console = game.console;
    drawStandardScreen(game);
    console.setColours(kGreen);
    showWrapped(game, 7, 8, Text::kQuestionCounts);
    for (;;) {
        console.setColours(kCyan);
        showWrapped(game, 9, 8, Text::kTypeQuestionCount);
        showWrapped(game, 11, 8, Text::kThenPressReturn);
        drawInputBox(game);
        game.state.questionsPerPlayer = askNumber(game, 8, {15, 20, 25});

        console.setColours(kMagenta);
        showWrapped(game, kValueRow, 8, Text::kQuestionCountLabel);
        write(game, kLightGreen, ":  " + plainNumber(game.state.questionsPerPlayer) + " ");
        console.setColours(kYellow);
        showWrapped(game, kQuestionRow, 8, Text::kConfirmQuestion);
        showOwnText(game, kEstimateRow, 8, "TIEMPO APROX. DE JUEGO: ");
        console.setColours(kLightGreen);
        console.write(textNumber(estimatedMinutes(game.state)) + "  MIN.", true);
        console.setColours(kYellow);
        if (askYesNo(game)) {
            return;
        }
        blankRows(game, 8, {kValueRow, kQuestionRow, kEstimateRow});
    }
}

bool confirmSummary(Game& game) {
    const GameState& state = game.state;
    drawStandardScreen(game);
    constexpr int column = 20;
    for (int k = 1; k <= state.playerCount; ++k) {
        game.console.setColours(kRed);
        showWrapped(game, 5 + 2 * k, column, Text::kNameLabel);
        write(game, kYellow, plainNumber(k) + ": " + state.players[k].name);
    }
    const int lastPlayerRow = 5 + 2 * state.playerCount;
    game.console.setColours(kMagenta);
    showOwnText(game, lastPlayerRow + 3, column, "TIEMPO MAXIMO POR JUGADOR : ");
    write(game, kYellow, plainNumber(state.timeLimit) + " SEG.");
    game.console.setColours(kMagenta);
    showOwnText(game, lastPlayerRow + 5, column, "CADA JUGADOR RESPONDERA ");
    write(game, kYellow, plainNumber(state.questionsPerPlayer) + " PREGUNTAS");
    showCentred(game, 21, Text::kConfirmQuestion);
    return askYesNo(game);
}

}  // namespace

void runSetup(Game& game) {
    bool keepParticipants = game.state.sameParticipants == 1;
    for (;;) {
        if (!keepParticipants) {
            enterParticipants(game);
        }
        if (enterTimeAndQuestions(game)) {
            return;
        }
        // A no at the summary starts again from the participants.
        keepParticipants = false;
    }
}

void enterParticipants(Game& game) {
    const int count = enterPlayerCount(game);
    for (int player = 1; player <= count; ++player) {
        enterName(game, player);
    }
}

bool enterTimeAndQuestions(Game& game) {
    enterTimeLimit(game);
    enterQuestionCount(game);
    return confirmSummary(game);
}

}  // namespace qr
