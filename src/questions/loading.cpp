#include "questions/loading.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "game/game.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "questions/data_files.h"
#include "questions/format/record.h"
#include "recovery/disk_error.h"
#include "screen/console.h"

namespace qr {
namespace {

static_assert(kBankCapacity == kMaxBankSize, "the draw order holds every question a bank may hold");

// Opening NUMMAX, reading the count and closing it, as one step. A count the
// draw order cannot hold (below 1 or above its 1500 slots) is as much a
// failure as an unreadable file: the player can put the right disk in.
std::optional<int> readBankSize(Game& game) {
    const auto file = game.files.open(game.settings.dataPrefix + "NUMMAX");
    if (!file) {
        return std::nullopt;
    }
    const std::optional<long> count = file->readNumber();
    if (!count || *count < 1 || *count > kMaxBankSize) {
        return std::nullopt;
    }
    return static_cast<int>(*count);
}

// The bank's other right answers. The file is optional and never worth the
// disk error screen: missing or unreadable, the game plays with the stored
// answers alone.
std::map<long, std::vector<std::string>> readBankOthers(Game& game) {
    const auto file = game.files.open(game.settings.dataPrefix + "OTRAS");
    if (!file) {
        return {};
    }
    return file->readOthers().value_or(OtherForms{});
}

std::string field(const QuestionRecord& record, std::size_t offset, std::size_t length) {
    return std::string(reinterpret_cast<const char*>(record.data()) + offset, length);
}

}  // namespace

void showLoadingScreen(Game& game) {
    drawStandardScreen(game);  // leaves the red the texts are shown in
    showCentred(game, 10, Text::kPleaseWait);
    showCentred(game, 12, Text::kLoadingQuestions);
}

void reshuffleBank(Game& game) {
    GameState& state = game.state;
    game.random.seed(game.console.clock());
    state.bankSize = *retryUntilDone(game, [&] { return readBankSize(game); });
    state.bankOthers = readBankOthers(game);
    state.questionsRemaining = state.bankSize;
    state.bankShuffled = true;
    state.nextDraw = 1;
    for (int i = 1; i <= state.bankSize; ++i) {
        state.drawOrder[i] = static_cast<std::int16_t>(i);
    }
    for (int i = 1; i <= state.bankSize; ++i) {
        // The partner comes from the whole range; the clamp only guards
        // against the product rounding up to bankSize itself.
        const int r =
            std::min(state.bankSize, static_cast<int>(game.random.next() * state.bankSize + 1));
        std::swap(state.drawOrder[r], state.drawOrder[i]);
    }
}

void loadQuestions(Game& game) {
    GameState& state = game.state;
    if (state.round == 0) {
        showLoadingScreen(game);
    }
    const int needed = state.playerCount * state.questionsPerPlayer;
    if (needed > state.questionsRemaining) {
        state.bankShuffled = false;
    }
    if (!state.bankShuffled) {
        reshuffleBank(game);
    }
    const std::string bankName = game.settings.dataPrefix + "PREGUNTA";
    const std::unique_ptr<DataFile> bank =
        retryUntilDone(game, [&] { return game.files.open(bankName); });
    for (int k = 1; k <= needed; ++k) {
        if (state.questionsRemaining == 0) {
            // A bank smaller than the game: only now does a question come
            // back, from a fresh order.
            reshuffleBank(game);
        }
        const long number = state.drawOrder[state.nextDraw];
        const QuestionRecord record =
            *retryUntilDone(game, [&] { return bank->readRecord(number); });
        state.questionPool[k] = normalizeText(field(record, 0, kQuestionFieldSize));
        state.answerPool[k] = normalizeText(field(record, kQuestionFieldSize, kAnswerFieldSize));
        const auto others = state.bankOthers.find(number);
        state.otherPool[k] =
            others == state.bankOthers.end() ? std::vector<std::string>{} : others->second;
        ++state.nextDraw;
        // Counted down record by record, so that nextDraw - 1 +
        // questionsRemaining = bankSize holds at every step.
        --state.questionsRemaining;
    }
}

}  // namespace qr
