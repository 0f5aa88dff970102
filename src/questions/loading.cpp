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

namespace {

// The guarded step of reading the count, until it succeeds.
int readCount(Game& game) {
    return *retryUntilDone(game, [&] { return readBankSize(game); });
}

// A new draw order over a bank of count questions, seeded from the clock
// reading given.
void orderBank(Game& game, int count, double seedClock) {
    GameState& state = game.state;
    game.random.seed(seedClock);
    state.bankSize = count;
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

// A guarded step on PREGUNTA, run until it succeeds. After each error
// screen the count is read again first: the player may have put another
// bank in place meanwhile, whose records the draw order does not number.
// Then the step is given up (an empty result) and the load starts afresh.
template <class Step>
auto retryInThisBank(Game& game, Step&& step) -> std::optional<decltype(step())> {
    for (;;) {
        auto result = step();
        if (result) {
            return result;
        }
        reportDiskError(game);
        if (readCount(game) != game.state.bankSize) {
            return std::nullopt;
        }
    }
}

// Fills the pools from the current draw order; false when the bank changed
// under the load, which must then start again.
bool fillPools(Game& game, int needed) {
    GameState& state = game.state;
    const std::string bankName = game.settings.dataPrefix + "PREGUNTA";
    const std::optional<std::unique_ptr<DataFile>> bank =
        retryInThisBank(game, [&] { return game.files.open(bankName); });
    if (!bank) {
        return false;
    }
    for (int k = 1; k <= needed; ++k) {
        if (state.questionsRemaining == 0) {
            // A bank smaller than the game: only now does a question come
            // back, from a fresh order.
            orderBank(game, state.bankSize, game.console.clock());
        }
        const long number = state.drawOrder[state.nextDraw];
        const std::optional<std::optional<QuestionRecord>> record =
            retryInThisBank(game, [&] { return (*bank)->readRecord(number); });
        if (!record) {
            return false;
        }
        state.questionPool[k] = normalizeText(field(**record, 0, kQuestionFieldSize));
        state.answerPool[k] = normalizeText(field(**record, kQuestionFieldSize, kAnswerFieldSize));
        const auto others = state.bankOthers.find(number);
        state.otherPool[k] =
            others == state.bankOthers.end() ? std::vector<std::string>{} : others->second;
        ++state.nextDraw;
        // Counted down record by record, so that nextDraw - 1 +
        // questionsRemaining = bankSize holds at every step.
        --state.questionsRemaining;
    }
    return true;
}

}  // namespace

void reshuffleBank(Game& game) {
    const double seedClock = game.console.clock();
    const int count = readCount(game);
    game.state.bankOthers = readBankOthers(game);
    orderBank(game, count, seedClock);
}

void loadQuestions(Game& game) {
    GameState& state = game.state;
    if (state.round == 0) {
        showLoadingScreen(game);
    }
    const int needed = state.playerCount * state.questionsPerPlayer;
    for (;;) {
        // The count and the other answers are read for every game: the bank
        // may have been built again since the last one. Another count means
        // another bank, and an order over the old one could name records
        // the new one lacks. A reshuffle is seeded from the clock as it was
        // before the count was read, whatever time an error screen took.
        const double seedClock = game.console.clock();
        const int count = readCount(game);
        state.bankOthers = readBankOthers(game);
        if (count != state.bankSize || needed > state.questionsRemaining) {
            state.bankShuffled = false;
        }
        if (!state.bankShuffled) {
            orderBank(game, count, seedClock);
        }
        if (fillPools(game, needed)) {
            return;
        }
    }
}

}  // namespace qr
