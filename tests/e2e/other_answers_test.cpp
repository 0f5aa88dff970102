// The real game with a bank built by the real tool from a source that gives
// other right answers: an other form scores as the stored answer does,
// typed the moment the question shows or slowly, and a slip of one scores
// half with the stored answer revealed.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

using namespace std::chrono_literals;

std::string panel(int score) {
    return "1:EVA          " + std::to_string(score);
}

bool praised(TmuxSession& tmux) {
    const std::string m = messageInField(tmux);
    return m == "MUY BIEN!" || m == "EXCELENTE!" || m == "BRAVO!";
}

TEST(OtherAnswers, AnOtherFormScoresInFullEvenTypedTheMomentTheQuestionShows) {
    if (!TmuxSession::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TempDir work;
    const std::string source = work.path() + "bank.txt";
    {
        std::ofstream out(source);
        for (int k = 1; k <= 15; ++k) {
            out << "0|PREGUNTA DE PRUEBA NUMERO " << k
                << ": ¿QUIEN COMPUSO EL CASCANUECES?|CHAIKOVSKI|TCHAIKOVSKY|IRUÑA|~CHAICOVSKI\n";
        }
    }
    ASSERT_TRUE(buildBank(source, work.path() + "bank"));
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", work.path() + "bank/"}));
    ASSERT_TRUE(passTitle(tmux));
    ASSERT_TRUE(setUp(tmux, {"EVA"}, "20", "15"));
    int score = 0;
    struct Turn {
        const char* what;
        std::string keys;
        bool quick;  // typed the moment the question shows, or slowly after reading it
        int share;   // of the value, in halves
    };
    const Turn turns[] = {
        {"an other form at once", "tchaikovsky", true, 2},
        {"another other form, slowly, Ñ typed with [", "iru[a", false, 2},
        {"the stored answer at once", "chaikovski", true, 2},
        {"a slip of an other form", "tchaicovsky", false, 1},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.what);
        ASSERT_TRUE(shows(tmux, 23, 23, " CUANDO ESTE LISTO PULSE  UNA TECLA"));
        const int value = std::stoi(tmux.text(7, 45, 2));
        tmux.sendKeys({"Space"});
        ASSERT_TRUE(
            tmux.waitFor([&] { return tmux.text(13, 9, 18) == "PREGUNTA DE PRUEBA"; }, kWait))
            << tmux.dump();
        if (turn.quick) {
            tmux.sendText(turn.keys);
        } else {
            std::this_thread::sleep_for(1500ms);
            for (char c : turn.keys) {
                tmux.sendText(std::string(1, c));
                std::this_thread::sleep_for(150ms);
            }
        }
        tmux.sendKeys({"Enter"});
        score += value * turn.share / 2;
        if (turn.share == 2) {
            ASSERT_TRUE(eventually(tmux, "praise", [&] { return praised(tmux); }))
                << "the field holds |" << answerField(tmux) << "|";
            ASSERT_TRUE(shows(tmux, 2, 11, panel(score))) << "the full value, counted up";
        } else {
            ASSERT_TRUE(
                eventually(tmux, "POR POCO!", [&] { return messageInField(tmux) == "POR POCO!"; }));
            ASSERT_TRUE(eventually(tmux, "the stored answer revealed",
                                   [&] { return messageInField(tmux) == "CHAIKOVSKI"; }));
            ASSERT_TRUE(shows(tmux, 2, 11, panel(score))) << "half the value, counted up";
            tmux.sendKeys({"Space"});  // ends the closing wait
        }
    }
}

}  // namespace
}  // namespace qr::e2e
