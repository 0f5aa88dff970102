// The real game and what keyboards really send: a Spanish keyboard's own Ñ
// and accented vowels, with and without --spanish-keyboard. (A byte that is
// not UTF-8 is typed into a name in the whole game.)

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
};

TEST_F(Keyboard, TheSpanishKeyboardsOwnKeysWithAndWithoutTheOption) {
    TempDir bank;
    std::vector<RawRecord> records;
    for (int k = 1; k <= 15; ++k) {
        records.push_back(
            {"0 PREGUNTA " + std::to_string(k) + ": ESCRIBA MURCIELAGO.", "MURCIELAGO"});
    }
    writeRawBank(bank.path(), records, "15");
    struct Case {
        bool option;
        std::string name;    // as the game shows it after "toñi" is typed
        std::string answer;  // after "murciélago"
        std::string close;   // after "ÁÉÍÓÚÜ"
    };
    const std::vector<Case> cases = {
        {false, "TOI", "MURCILAGO", ""},
        {true, "TOÑI", "MURCIELAGO", "AEIOUU"},
    };
    std::vector<std::unique_ptr<TmuxSession>> games;
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"--mute", "--data-prefix", bank.path()};
        if (c.option) {
            arguments.push_back("--spanish-keyboard");
        }
        games.push_back(std::make_unique<TmuxSession>(gameUnderShell(arguments)));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.option ? "with --spanish-keyboard" : "without it");
        TmuxSession& tmux = *games[i];
        ASSERT_TRUE(passTitle(tmux));
        // The name typed as on a Spanish keyboard.
        ASSERT_TRUE(setUp(tmux, {"toñi"}, "20", "15"));
        std::string question;
        ASSERT_TRUE(startTurn(tmux, question));
        EXPECT_TRUE(
            shows(tmux, 7, 29, c.name + std::string(10 - cellCount(c.name), ' ') + ", POR"));
        tmux.sendText("ÁÉÍÓÚÜ");
        tmux.sendText("[");
        ASSERT_TRUE(shows(tmux, 21, 30, c.close + "Ñ "));
        for (int k = 0; k < cellCount(c.close) + 1; ++k) {
            tmux.sendKeys({"BSpace"});
        }
        ASSERT_TRUE(shows(tmux, 21, 30, std::string(20, ' ')));
        tmux.sendText("murciélago");
        ASSERT_TRUE(shows(tmux, 21, 30, c.answer + " "));
        tmux.sendKeys({"Enter"});
        if (c.option) {
            EXPECT_TRUE(eventually(tmux, "praise for the exact answer", [&] {
                const std::string m = messageInField(tmux);
                return m == "MUY BIEN!" || m == "EXCELENTE!" || m == "BRAVO!";
            }));
        } else {
            // One letter short: close, so the right answer is shown.
            EXPECT_TRUE(eventually(tmux, "the right answer shown",
                                   [&] { return messageInField(tmux) == "MURCIELAGO"; }));
        }
    }
}

}  // namespace
}  // namespace qr::e2e
