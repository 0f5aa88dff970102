#include "play/feedback.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/game.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "layout/places.h"
#include "screen/console.h"
#include "sound/cues.h"

namespace qr {

namespace {

constexpr int kClosingPauses = 90;  // 13.5 s for the players to read the answer
constexpr int kWrongPauses = 5;
constexpr int kPointsStep = 5;

constexpr std::array<Text, 3> kPraises = {Text::kVeryGood, Text::kExcellent, Text::kBravo};

constexpr int kLeaderFilled = 2;   // filled face after a right answer
constexpr int kLeaderOutline = 1;  // outlined face otherwise

void clearField(Game& game) {
    blankField(game, kAnswerFieldRow, kFieldColumn, kFieldBlankWidth);
}

void revealAnswer(Game& game) {
    const GameState& state = game.state;
    setWorkLine(game, state.answerPool[state.currentQuestion]);
    typeMessage(game, kAnswerFieldRow, Text::kWorkLine, kLeaderOutline);
}

// Gives the players time to read the answer, 90 pauses at most; any key cuts
// it short, but not one typed while the message was still being typed. The
// wait sleeps until the key or its end, which ends it no later than the end
// of the pause the key came in.
void closingWait(Game& game) {
    Console& console = game.console;
    flushKeyboard(game);
    const double end = console.clock() + kClosingPauses * kShortPause;
    console.showCursor(false);
    nextKey(console, end);
}

// The praise is chosen from the last number drawn, not a new one, so it
// stays the same for the whole game.
Text praiseText(const Game& game) {
    constexpr int count = static_cast<int>(kPraises.size());
    const int pick = static_cast<int>(std::floor(count * game.random.last()));
    return kPraises[static_cast<std::size_t>(std::clamp(pick, 0, count - 1))];
}

void correctSequence(Game& game) {
    clearField(game);
    correctTune(game.sound);
    const Text message = praiseText(game);
    game.console.setColours(kCyan);
    typeMessage(game, kAnswerFieldRow, message, kLeaderFilled);
    awardPoints(game, game.state.questionValue);
    clearField(game);
}

void closeSequence(Game& game) {
    clearField(game);
    nearMissTune(game.sound);
    game.console.setColours(kYellow);
    typeMessage(game, kAnswerFieldRow, Text::kNearly, kLeaderOutline);
    clearField(game);
    revealAnswer(game);
    awardPoints(game, static_cast<int>(std::floor(game.state.questionValue * 0.5)));
    closingWait(game);
    clearField(game);
}

void wrongSequence(Game& game, bool nothingTyped) {
    clearField(game);
    const Text message = nothingTyped ? Text::kSorry : Text::kPity;
    wrongTune(game.sound);
    game.console.setColours(kRed);
    typeMessage(game, kAnswerFieldRow, message, kLeaderOutline);
    shortPauses(game, kWrongPauses);
    clearField(game);
    revealAnswer(game);
    closingWait(game);
    clearField(game);
}

}  // namespace

void giveFeedback(Game& game, Verdict verdict, const std::string& typed) {
    switch (verdict) {
        case Verdict::correct:
            correctSequence(game);
            break;
        case Verdict::close:
            closeSequence(game);
            break;
        case Verdict::wrong:
            wrongSequence(game, typed.empty());
            break;
    }
}

void awardPoints(Game& game, int limit) {
    Player& player = game.state.players[game.state.currentPlayer];
    for (int k = 1; k <= limit; k += kPointsStep) {
        player.score += kPointsStep;
        drawPanel(game, 0);
        beepTick(game.sound);
        drawPanel(game, 1);
        shortPause(game);
    }
}

}  // namespace qr
