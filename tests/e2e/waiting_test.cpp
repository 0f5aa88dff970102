// The real game while it waits: keys typed the very moment a question shows
// are all kept, and the time the player cannot play (the game stopped, or
// hidden by a window too small) is not taken from a timed answer, nor from a
// pause.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

using namespace std::chrono_literals;

class Waiting : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        writeSameAnswerBank(bank.path(), "AGUA");
    }
    TempDir bank;
};

// A one-player game of 40 s answers at its first question, AG typed so far.
bool answerBegun(TmuxSession& tmux) {
    std::string question;
    if (!passTitle(tmux) || !setUp(tmux, {"EVA"}, "40", "15") || !startTurn(tmux, question)) {
        return false;
    }
    tmux.sendText("ag");
    return shows(tmux, 21, 30, "AG ");
}

bool praised(TmuxSession& tmux) {
    const std::string m = messageInField(tmux);
    return m == "MUY BIEN!" || m == "EXCELENTE!" || m == "BRAVO!";
}

// The turn's key at once when its prompt shows, and the answer the moment
// the question shows, with no time to read it: a quick typist who knows it.
TEST_F(Waiting, KeysTypedTheMomentTheQuestionShowsAreAllKept) {
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank.path()}));
    ASSERT_TRUE(passTitle(tmux));
    ASSERT_TRUE(setUp(tmux, {"EVA"}, "20", "15"));
    for (int turn = 1; turn <= 5; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        ASSERT_TRUE(shows(tmux, 23, 23, " CUANDO ESTE LISTO PULSE  UNA TECLA"));
        tmux.sendKeys({"Space"});
        ASSERT_TRUE(
            tmux.waitFor([&] { return tmux.text(13, 9, 18) == "PREGUNTA DE PRUEBA"; }, kWait))
            << tmux.dump();
        tmux.sendText("agua");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(
            eventually(tmux, "praise for AGUA typed at once", [&] { return praised(tmux); }))
            << "the field holds |" << answerField(tmux) << "|";
    }
}

// The countdown, read when it is steady on the screen.
double countdownNow(TmuxSession& tmux) {
    const double value = countdown(tmux);
    return value > 0 ? value : countdown(tmux);
}

TEST_F(Waiting, AStopAndContinueCostsTheAnswerNoTime) {
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank.path()}));
    ASSERT_TRUE(answerBegun(tmux)) << tmux.dump();
    const int pid = gamePid(tmux);
    ASSERT_GT(pid, 0);

    const double before = countdownNow(tmux);
    ::kill(pid, SIGSTOP);
    std::this_thread::sleep_for(3s);
    ::kill(pid, SIGCONT);
    std::this_thread::sleep_for(200ms);
    const double after = countdownNow(tmux);
    EXPECT_LT(before - after, 0.8)
        << "countdown " << before << " before the stop, " << after << " after it" << tmux.dump();
    EXPECT_GT(before - after, 0.0) << "and it goes on";

    // A stop in the middle of a pause: the praise goes on typing from where
    // it stood, rather than jumping the steps it would have taken meanwhile.
    tmux.sendText("ua");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(eventually(tmux, "the praise being typed",
                           [&] { return messageInField(tmux).size() >= 3 && !praised(tmux); }));
    const std::string typedBefore = messageInField(tmux);
    ::kill(pid, SIGSTOP);
    std::this_thread::sleep_for(2s);
    ::kill(pid, SIGCONT);
    const std::string typedAfter = messageInField(tmux);
    // Two seconds are thirteen steps: at most a step or two may pass here.
    EXPECT_LE(typedAfter.size(), typedBefore.size() + 2)
        << "|" << typedBefore << "| before the stop, |" << typedAfter << "| after it";
    EXPECT_TRUE(eventually(tmux, "the praise complete", [&] { return praised(tmux); }));
}

// Stops nobody announces, one after another from a second terminal: each
// may cost the player part of a wait, but together they never give time.
TEST_F(Waiting, AStormOfStopsGivesTheAnswerNoTime) {
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank.path()}));
    ASSERT_TRUE(answerBegun(tmux)) << tmux.dump();
    const int pid = gamePid(tmux);
    ASSERT_GT(pid, 0);

    constexpr int kPairs = 60;
    constexpr auto kStopped = 25ms;
    const double before = countdownNow(tmux);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPairs; ++i) {
        ::kill(pid, SIGSTOP);
        std::this_thread::sleep_for(kStopped);
        ::kill(pid, SIGCONT);
        std::this_thread::sleep_for(30ms);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const double after = countdownNow(tmux);
    const double playable = wall.count() - kPairs * std::chrono::duration<double>(kStopped).count();
    const double gained = playable - (before - after);
    RecordProperty("fell", std::to_string(before - after));
    RecordProperty("playable", std::to_string(playable));
    // The countdown shows tenths, and each reading may be a tenth late.
    EXPECT_LE(gained, 0.3 + 0.2) << "the countdown fell " << before - after << " s while the game "
                                 << "could run " << playable << " s" << tmux.dump();
    EXPECT_GT(before - after, 0.0) << "and it goes on";
}

TEST_F(Waiting, CtrlZOrAStopAndFgCostTheAnswerNoTime) {
    TmuxSession tmux({"bash", "--norc", "--noprofile", "-i"});
    ASSERT_TRUE(tmux.waitFor([&] {
        return tmux.row(1).find_first_not_of(' ') != std::string::npos;
    })) << tmux.dump();
    tmux.sendText("'" + kGame + "' --mute --data-prefix '" + bank.path() + "'");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(answerBegun(tmux)) << tmux.dump();

    const double before = countdownNow(tmux);
    tmux.sendKeys({"C-z"});
    ASSERT_TRUE(showsSomewhere(tmux, "Stopped"));
    EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0") << "the shell's screen while stopped";
    std::this_thread::sleep_for(3s);
    tmux.sendText("fg");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(shows(tmux, 21, 30, "AG ")) << "the game back as it was";
    EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
    const double after = countdownNow(tmux);
    EXPECT_LT(before - after, 0.8)
        << "countdown " << before << " before Ctrl-Z, " << after << " after fg" << tmux.dump();

    // Stopped from outside, then brought back with fg: the shell has written
    // its job messages over the game meanwhile, and the game draws itself anew.
    const int pid = gamePid(tmux);
    ASSERT_GT(pid, 0);
    const double beforeStop = countdownNow(tmux);
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(showsSomewhere(tmux, "Stopped"));
    std::this_thread::sleep_for(2s);
    tmux.sendText("fg");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(eventually(tmux, "the game screen whole again",
                           [&] { return gameScreenDamage(tmux).empty(); }));
    EXPECT_TRUE(shows(tmux, 21, 30, "AG "));
    const double afterStop = countdownNow(tmux);
    EXPECT_LT(beforeStop - afterStop, 0.8)
        << "countdown " << beforeStop << " before SIGSTOP, " << afterStop << " after fg";

    tmux.sendText("ua");
    tmux.sendKeys({"Enter"});
    EXPECT_TRUE(eventually(tmux, "praise for the answer typed across the stops",
                           [&] { return praised(tmux); }));
}

TEST_F(Waiting, AWindowTooSmallHoldsTheAnswerAndItsKeysUntilItIsEnlarged) {
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank.path()}));
    ASSERT_TRUE(answerBegun(tmux)) << tmux.dump();

    const double before = countdownNow(tmux);
    tmux.resize(60, 20);
    ASSERT_TRUE(showsSomewhere(tmux, "AGRANDE LA VENTANA A 80 X 24 COMO MINIMO"));
    tmux.sendText("ua");  // typed blind: kept for when the game shows again
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(showsSomewhere(tmux, "AGRANDE LA VENTANA")) << "nothing drawn over the notice";
    tmux.resize(80, 25);
    ASSERT_TRUE(shows(tmux, 21, 30, "AGUA "));
    EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
    const double after = countdownNow(tmux);
    EXPECT_LT(before - after, 0.8)
        << "countdown " << before << " before the notice, " << after << " after it" << tmux.dump();
    tmux.sendKeys({"Enter"});
    EXPECT_TRUE(eventually(tmux, "praise for AGUA", [&] { return praised(tmux); }));
}

}  // namespace
}  // namespace qr::e2e
