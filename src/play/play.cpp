#include "play/play.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "game/game.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "layout/places.h"
#include "layout/wrapping/wrapping.h"
#include "play/feedback.h"
#include "play/game_screen.h"
#include "play/judging/accepted.h"
#include "screen/console.h"
#include "screen/player_devices.h"
#include "sound/cues.h"

namespace qr {

namespace {

constexpr int kPromptRow = 23;
constexpr int kRoundRow = 10;
constexpr int kRoundColumn = 21;

void clearQuestionArea(Game& game) {
    for (int row : kQuestionRows) {
        blankField(game, row, kQuestionColumn, kQuestionWidth);
    }
}

// What the players' own devices show of a verdict.
std::string verdictWord(Verdict verdict, const std::string& typed) {
    switch (verdict) {
        case Verdict::correct:
            return "CORRECTO";
        case Verdict::close:
            return "CASI";
        case Verdict::wrong:
            break;
    }
    return typed.empty() ? "SIN RESPUESTA" : "INCORRECTO";
}

// The points the feedback will count up, told ahead to the devices.
int pointsWon(Verdict verdict, int value) {
    switch (verdict) {
        case Verdict::correct:
            return value;
        case Verdict::close:
            return static_cast<int>(std::floor(value * 0.5));
        case Verdict::wrong:
            break;
    }
    return 0;
}

// The answer, typed at the keyboard or on the player's own device, whose
// gate was opened with the turn's prompt and closes with the entry.
LineResult readAnswer(Game& game, const std::string& questionText) {
    const GameState& state = game.state;
    PlayerDevices* devices = game.console.playerDevices();
    game.console.setColours(kYellow);
    LineRequest request;
    request.row = kAnswerFieldRow;
    request.column = kFieldColumn;
    request.maxLength = kFieldLength;
    request.timed = true;
    request.timeLimit = static_cast<float>(state.timeLimit);
    request.refuseEmpty = false;
    if (devices != nullptr) {
        devices->questionAsked(state.currentPlayer, questionText, state.timeLimit);
    }
    LineResult answer = editLine(game, request);
    if (devices != nullptr) {
        devices->keysClosed();
    }
    return answer;
}

void tellVerdict(Game& game, Verdict verdict, const std::string& typed) {
    const GameState& state = game.state;
    if (PlayerDevices* devices = game.console.playerDevices()) {
        const int points = pointsWon(verdict, state.questionValue);
        devices->turnJudged(state.currentPlayer, verdictWord(verdict, typed),
                            state.answerPool[state.currentQuestion], points,
                            state.players[state.currentPlayer].score + points);
    }
}

void playTurn(Game& game) {
    GameState& state = game.state;
    Console& console = game.console;
    PlayerDevices* devices = console.playerDevices();
    const int player = state.currentPlayer;

    drawPanel(game, 1);
    state.currentQuestion = state.playerCount * state.round + player;
    state.questionValue = state.pointsTable[player][state.round + 1];
    const std::string& question = state.questionPool[state.currentQuestion];
    const bool graphic = questionFlag(question) != 0;
    state.players[player].possiblePoints += state.questionValue;

    blankField(game, kNameFieldRow, kFieldColumn, kFieldBlankWidth);
    console.setColours(kYellow);
    // Name (10 characters), value and unit make 23 characters: exactly the
    // inside of the player box.
    showCentredText(
        game, kNameFieldRow,
        state.players[player].name + ", POR" + textNumber(state.questionValue) + " PTS.");

    clearQuestionArea(game);
    if (graphic) {
        console.setColours(kGreen);
        showCentredText(game, kQuestionRows[0],
                        state.players[player].name + ", TENGA LISTO EL EQUIPO GRAFICO");
    }

    // Keys typed during the last feedback must not start this turn.
    flushKeyboard(game);
    console.setColours(kCyan);
    showCentredText(game, kPromptRow, " CUANDO ESTE LISTO PULSE  UNA TECLA");
    console.setColours(kYellow);
    console.moveCursor(kCountdownRow, kCountdownColumn, false);
    console.write(tenthsPattern(state.timeLimit));
    beepTick(game.sound);
    if (devices != nullptr) {
        devices->turnBegins(player);
        // The player's own device may start the turn and type the answer;
        // the keyboard always can.
        devices->keysOpen(player);
    }
    waitForKey(game);

    clearQuestionArea(game);
    blankField(game, kPromptRow, kQuestionColumn, 60);
    console.setColours(kLightGrey);
    // The first two characters are the graphic flag and a spare one.
    const std::string questionText = question.size() > 2 ? question.substr(2) : std::string();
    setWorkLine(game, questionText);
    showWrapped(game, kQuestionRows[0], kQuestionColumn, Text::kWorkLine);
    const LineResult answer = readAnswer(game, questionText);

    // Any other right form scores as the stored one; the feedback still
    // reveals the stored answer.
    const Judgement judged =
        judge({state.answerPool[state.currentQuestion], state.otherPool[state.currentQuestion]},
              answer.text);
    tellVerdict(game, judged.verdict, answer.text);
    giveFeedback(game, judged.verdict, answer.text);
    drawPanel(game, 0);
}

}  // namespace

int questionFlag(std::string_view question) {
    if (question.empty() || question[0] < '0' || question[0] > '9') {
        return 0;
    }
    return question[0] - '0';
}

void buildPointsTable(Game& game) {
    GameState& state = game.state;
    RandomGenerator& random = game.random;
    const int questions = state.questionsPerPlayer;
    // Products left to right, as the counts were tuned for.
    const int count60 = static_cast<int>(std::floor((1 + random.next()) * questions * 0.15));
    const int count50 =
        static_cast<int>(std::floor((1 + random.next()) * (questions - count60) * 0.3));
    for (int p = 1; p <= state.playerCount; ++p) {
        auto& values = state.pointsTable[p];
        for (int n = 1; n <= questions; ++n) {
            values[n] = static_cast<std::int16_t>(n <= count60             ? 60
                                                  : n <= count60 + count50 ? 50
                                                                           : 40);
        }
        for (int k = 1; k <= questions; ++k) {
            // A draw just below 1 must not round up past the last entry.
            const int s =
                std::min(questions, static_cast<int>(std::floor(random.next() * questions + 1)));
            std::swap(values[k], values[s]);
        }
    }
}

void playGame(Game& game) {
    GameState& state = game.state;
    Console& console = game.console;
    for (int p = 1; p <= state.playerCount; ++p) {
        state.players[p].possiblePoints = 0;
        state.players[p].score = 0;
    }
    buildPointsTable(game);
    if (PlayerDevices* devices = console.playerDevices()) {
        std::vector<std::string> names;
        for (int p = 1; p <= state.playerCount; ++p) {
            names.push_back(state.players[p].name);
        }
        devices->playersAre(names);
    }
    drawGameScreen(game);
    for (state.round = 0; state.round < state.questionsPerPlayer; ++state.round) {
        console.setColours(kYellow);
        console.moveCursor(kRoundRow, kRoundColumn, console.cursorVisible());
        console.write(' ' + plainNumber(state.round + 1));
        for (int player = 1; player <= state.playerCount; ++player) {
            state.currentPlayer = player;
            playTurn(game);
        }
    }
    state.round = 0;
    if (PlayerDevices* devices = console.playerDevices()) {
        devices->gameOver();
    }
}

}  // namespace qr
