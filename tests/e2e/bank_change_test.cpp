// The real game with its bank built again by the real tool between two
// games: a game on a bank of 200 questions, the bank rebuilt to 20, and
// the next game, with the same participants (F3) or new ones (F5), plays
// its questions from the new bank, never showing the disk error.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

const std::string kPrompt = " CUANDO ESTE LISTO PULSE  UNA TECLA";
const std::string kContinue = "PARA CONTINUAR PULSE UNA TECLA";
const std::string kConfirm = "SI ES CORRECTO PULSE S, SI NO, N";
const std::string kDiskError = "ERROR EN LA DISKETERA";

// A source of count questions, all answered AGUA; each question names its
// bank and number, so the screen tells which bank it came from.
std::string writeSource(const std::string& path, const std::string& bankName, int count) {
    std::ofstream out(path);
    for (int k = 1; k <= count; ++k) {
        out << "0|" << bankName << " " << k << ": ESCRIBA AGUA.|AGUA\n";
    }
    return path;
}

bool turnOver(TmuxSession& tmux) {
    return tmux.text(23, 23, cellCount(kPrompt)) == kPrompt ||
           tmux.text(24, 25, cellCount(kContinue)) == kContinue;
}

// One turn answered AGUA, from its prompt to the next prompt or the
// results; gives the question as shown.
::testing::AssertionResult playTurn(TmuxSession& tmux, std::string& question) {
    if (auto started = startTurn(tmux, question); !started) {
        return started;
    }
    tmux.sendText("agua");
    tmux.sendKeys({"Enter"});
    return eventually(tmux, "the next turn or the results",
                      [&] { return tmux.text(21, 30, 4) != "AGUA" && turnOver(tmux); });
}

// A time limit or question count typed and confirmed at its prompt.
::testing::AssertionResult typeAndConfirm(TmuxSession& tmux, int questionColumn,
                                          const std::string& text) {
    if (auto ready = editingAt(tmux, 22, 39); !ready) {
        return ready;
    }
    tmux.sendText(text);
    tmux.sendKeys({"Enter"});
    if (auto asked = shows(tmux, 17, questionColumn, kConfirm); !asked) {
        return asked;
    }
    if (auto listening = cursorHidden(tmux); !listening) {
        return listening;
    }
    tmux.sendText("s");
    return ::testing::AssertionSuccess();
}

void playRebuildAndPlayOn(const std::string& menuKey) {
    if (!TmuxSession::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir work;
    const std::string bank = work.path() + "bank/";
    ASSERT_TRUE(buildBank(writeSource(work.path() + "large.txt", "GRANDE", 200), bank));
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank}));
    ASSERT_TRUE(passTitle(tmux));
    ASSERT_TRUE(setUp(tmux, {"EVA"}, "20", "15"));
    for (int turn = 1; turn <= 15; ++turn) {
        SCOPED_TRACE("first game, turn " + std::to_string(turn));
        std::string question;
        ASSERT_TRUE(playTurn(tmux, question));
        ASSERT_EQ(question.rfind("GRANDE ", 0), 0u) << question;
    }
    ASSERT_TRUE(shows(tmux, 24, 25, kContinue));
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(shows(tmux, 19, 28, "F7 - TERMINAR"));

    // Built again while the end menu is up, as a player would between games.
    ASSERT_TRUE(buildBank(writeSource(work.path() + "small.txt", "PEQUENA", 20), bank));
    tmux.sendKeys({menuKey});
    if (menuKey == "F5") {
        ASSERT_TRUE(setUp(tmux, {"ANA"}, "20", "15"));
    } else {
        ASSERT_TRUE(shows(tmux, 9, 9, "ESCRIBA EL TIEMPO ELEGIDO"));
        ASSERT_TRUE(typeAndConfirm(tmux, 9, "20"));
        ASSERT_TRUE(shows(tmux, 9, 8, "ESCRIBA EL NUMERO DE PREGUNTAS ELEGIDO"));
        ASSERT_TRUE(typeAndConfirm(tmux, 8, "15"));
        ASSERT_TRUE(shows(tmux, 21, 24, kConfirm));
        ASSERT_TRUE(pressUntil(tmux, "s", [&] { return tmux.text(21, 24, 32) != kConfirm; }));
    }
    // The loading screen, then the first turn: not the disk error screen.
    bool diskError = false;
    ASSERT_TRUE(eventually(tmux, "the first turn of the next game", [&] {
        diskError = tmux.text(10, 30, 21) == kDiskError;
        return diskError || tmux.text(23, 23, cellCount(kPrompt)) == kPrompt;
    }));
    ASSERT_FALSE(diskError) << tmux.dump();
    std::set<std::string> asked;
    for (int turn = 1; turn <= 15; ++turn) {
        SCOPED_TRACE("second game, turn " + std::to_string(turn));
        std::string question;
        ASSERT_TRUE(playTurn(tmux, question));
        EXPECT_EQ(question.rfind("PEQUENA ", 0), 0u) << "a question of the old bank: " << question;
        EXPECT_TRUE(asked.insert(question).second) << "asked twice: " << question;
    }
    ASSERT_TRUE(shows(tmux, 24, 25, kContinue));
    EXPECT_TRUE(showsSomewhere(tmux, "TABLA DE RESULTADOS"));
}

TEST(BankChange, ABankRebuiltSmallerBeforeF3PlaysTheNextGameFromTheNewBank) {
    playRebuildAndPlayOn("F3");
}

TEST(BankChange, ABankRebuiltSmallerBeforeF5PlaysTheNextGameFromTheNewBank) {
    playRebuildAndPlayOn("F5");
}

}  // namespace
}  // namespace qr::e2e
