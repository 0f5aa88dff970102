// Any bytes as the bank's two files: loading never crashes or shows garbage.
// A file that cannot be used fails its step, the disk error screen appears,
// and once the "disk" is swapped for a good one the load completes with the
// draw order's invariant intact.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "questions/format/record.h"
#include "questions/loading.h"
#include "support/fake_files.h"
#include "support/game_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t countLength = std::min<std::size_t>(data[0] % 24, size - 1);
    qr::testing::FakeFiles files;
    files.setFile("A:NUMMAX", bytes.substr(1, countLength));
    files.setFile("A:PREGUNTA", bytes.substr(1 + countLength));

    qr::testing::TestGame t(&files);
    auto& state = t.game.state;
    state.playerCount = 1 + data[1] % 4;
    state.questionsPerPlayer = 15 + 5 * (data[1] / 4 % 3);
    int errors = 0;
    t.console.onPoll = [&](qr::TestConsole& console) {
        if (console.text(10, 30, 21) == "ERROR EN LA DISKETERA" && console.pendingKeys() == 0) {
            ++errors;
            files.setNumberedBank(1500);  // holds every record a count can name
            console.typeNow(" ");
        }
    };
    for (int game = 0; game < 2; ++game) {
        qr::loadQuestions(t.game);
        if (state.nextDraw - 1 + state.questionsRemaining != state.bankSize || errors > 4) {
            std::abort();
        }
        for (int k = 1; k <= state.playerCount * state.questionsPerPlayer; ++k) {
            if (state.questionPool[k].size() > 82 || state.answerPool[k].size() > 20 ||
                state.answerPool[k] != qr::normalizeText(state.answerPool[k])) {
                std::abort();
            }
        }
    }
    return 0;
}
