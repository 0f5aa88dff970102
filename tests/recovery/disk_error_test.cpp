#include "recovery/disk_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

#include "questions/loading.h"
#include "support/fake_files.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::FakeFiles;
using testing::TestGame;

const std::string kErrorText = "ERROR EN LA DISKETERA";               // row 10 from column 30
const std::string kFixText = "CUANDO ESTE SOLUCIONADO PULSE RETURN";  // row 12 from column 22

bool errorScreenShown(const TestConsole& console) {
    return console.text(10, 30, 21) == kErrorText;
}

bool gameScreenShown(const TestConsole& console) {
    return console.text(10, 53, 8) == "│ 00:0 │" && console.text(5, 6, 2) == "╠═";
}

// Plays the player at the disk error screen: each time it appears, runs the
// fix (with the number of the appearance, from 1) and presses the space bar.
struct Player {
    explicit Player(TestConsole& console) {
        console.onPoll = [this](TestConsole& c) {
            if (c.polls() > 100000) {
                throw std::runtime_error("still waiting for a key:\n" + c.dump());
            }
            if (errorScreenShown(c)) {
                ++screens;
                if (atScreen) {
                    atScreen(screens);
                }
                c.typeNow(" ");
            }
        };
    }
    int screens = 0;
    std::function<void(int)> atScreen;
};

TEST(DiskErrorScreen, BlackOnGreyMessagesInTheFrameThenTheGameScreenAfterAnyKey) {
    const std::string keys[] = {" ", "\r", "x", extendedKey(kScanF1)};
    for (const std::string& key : keys) {
        SCOPED_TRACE("key of " + std::to_string(key.size()) + " bytes, last " +
                     std::to_string(static_cast<int>(key.back())));
        TestGame t;
        t.console.write("OLD SCREEN");
        t.console.typeAt(t.console.clock() + 5.0, key);
        std::vector<std::string> seen;
        t.console.onPoll = [&](TestConsole& c) {
            if (c.polls() > 100000) {
                throw std::runtime_error("the key did not end the wait");
            }
            if (!seen.empty()) {
                return;
            }
            seen = {c.row(10),         c.row(12),       c.backgrounds(10), c.foregrounds(10),
                    c.backgrounds(12), c.text(1, 7, 2), c.row(3),          c.row(11)};
            EXPECT_FALSE(c.cursorVisible());
            EXPECT_EQ(c.foreground(), kLightGrey);
            EXPECT_EQ(c.background(), kBlack);
        };
        const double start = t.console.clock();
        reportDiskError(t.game);

        ASSERT_EQ(seen.size(), 8u);
        const std::string wall(5, ' ');
        EXPECT_EQ(seen[0], wall + "║" + std::string(23, ' ') + kErrorText + std::string(22, ' ') +
                               "║" + std::string(7, ' '));
        EXPECT_EQ(seen[1], wall + "║" + std::string(15, ' ') + kFixText + std::string(15, ' ') +
                               "║" + std::string(7, ' '));
        // Only the cells of the texts are on grey.
        EXPECT_EQ(seen[2], std::string(29, '0') + std::string(21, '7') + std::string(30, '0'));
        EXPECT_EQ(seen[3].substr(29, 21), std::string(21, '0'));
        EXPECT_EQ(seen[3].substr(5, 1), "E");
        EXPECT_EQ(seen[4], std::string(21, '0') + std::string(36, '7') + std::string(23, '0'));
        EXPECT_EQ(seen[5], "╔═");
        EXPECT_EQ(seen[6], wall + "║" + std::string(66, ' ') + "║" + std::string(7, ' '))
            << "no banner on the error screen";
        EXPECT_EQ(seen[7], seen[6]);

        EXPECT_GE(t.console.clock(), start + 5.0) << "left before the key";
        EXPECT_EQ(t.console.pendingKeys(), 0u);
        EXPECT_TRUE(gameScreenShown(t.console)) << t.console.dump();
    }
}

TEST(DiskErrorScreen, AKeyTypedBeforeTheScreenCounts) {
    TestGame t;
    t.console.typeNow("\r");
    bool errorSeen = false;
    t.console.onPoll = [&](TestConsole& c) { errorSeen = errorSeen || errorScreenShown(c); };
    reportDiskError(t.game);
    EXPECT_TRUE(errorSeen);
    EXPECT_EQ(t.console.polls(), 1);
    EXPECT_TRUE(gameScreenShown(t.console));
}

// The state loading leaves, to compare a run with failures against one without.
struct Outcome {
    Numbered<std::string, 1, kPoolSize> questions, answers;
    int bankSize, nextDraw, remaining;
    std::vector<long> recordsRead;
    bool operator==(const Outcome&) const = default;
};

Outcome load(TestGame& t, FakeFiles& files, int players, int perPlayer) {
    t.game.state.playerCount = players;
    t.game.state.questionsPerPlayer = perPlayer;
    loadQuestions(t.game);
    const GameState& s = t.game.state;
    return {s.questionPool, s.answerPool,         s.bankSize,
            s.nextDraw,     s.questionsRemaining, files.recordsRead("A:PREGUNTA")};
}

Outcome cleanLoad(int bank, int players, int perPlayer) {
    FakeFiles files;
    files.setNumberedBank(bank);
    TestGame t(&files);
    return load(t, files, players, perPlayer);
}

TEST(DiskErrorRecovery, EachGuardedStepRetriesUntilItWorksAndLoadingEndsAsWithoutTheFailure) {
    // The record the clean run reads in its 30th draw, to fail in mid-load.
    const long thirtieth = cleanLoad(60, 2, 25).recordsRead.at(29);
    struct Case {
        std::string what;
        std::function<void(FakeFiles&)> breakFiles;
        int screens;
        int countOpens;
        // The file calls up to the first record read; the bank has no OTRAS,
        // whose open fails with no error screen.
        std::vector<std::string> logStart;
        int openWhileShown;  // handles open at the error screen
    };
    const Case cases[] = {
        {"no disk for the count",
         [](FakeFiles& f) { f.failOpen("A:NUMMAX"); },
         1,
         2,
         {"open A:NUMMAX failed", "open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX",
          "open A:OTRAS failed"},
         0},
        {"count unreadable twice: read again from the opening",
         [](FakeFiles& f) { f.failReadNumber("A:NUMMAX", 2); },
         2,
         3,
         {"open A:NUMMAX", "number A:NUMMAX failed", "close A:NUMMAX", "open A:NUMMAX",
          "number A:NUMMAX failed", "close A:NUMMAX", "open A:NUMMAX", "number A:NUMMAX",
          "close A:NUMMAX", "open A:OTRAS failed"},
         0},
        // After each screen the count is read again, in case another bank
        // was put in: the same count, and the failed step runs again.
        {"bank will not open three times",
         [](FakeFiles& f) { f.failOpen("A:PREGUNTA", 3); },
         3,
         4,
         {"open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX", "open A:OTRAS failed",
          "open A:PREGUNTA failed", "open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX",
          "open A:PREGUNTA failed", "open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX",
          "open A:PREGUNTA failed", "open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX",
          "open A:PREGUNTA"},
         0},
        {"first record unreadable",
         [](FakeFiles& f) { f.failReadRecord("A:PREGUNTA", 0); },
         1,
         2,
         {"open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX", "open A:OTRAS failed",
          "open A:PREGUNTA"},
         1},
        {"thirtieth record unreadable twice",
         [&](FakeFiles& f) { f.failReadRecord("A:PREGUNTA", thirtieth, 2); },
         2,
         3,
         {"open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX", "open A:OTRAS failed",
          "open A:PREGUNTA"},
         1},
    };
    const Outcome clean = cleanLoad(60, 2, 25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFiles files;
        files.setNumberedBank(60);
        c.breakFiles(files);
        TestGame t(&files);
        Player player(t.console);
        player.atScreen = [&](int) {
            EXPECT_EQ(files.openNow("A:NUMMAX") + files.openNow("A:PREGUNTA"), c.openWhileShown)
                << "files open while the error screen is up";
        };
        const Outcome outcome = load(t, files, 2, 25);
        EXPECT_EQ(player.screens, c.screens);
        EXPECT_TRUE(outcome == clean) << "pools or draw order differ from a run without failure";
        EXPECT_EQ(files.opens("A:NUMMAX"), c.countOpens);
        EXPECT_EQ(std::vector<std::string>(
                      files.log.begin(), files.log.begin() + static_cast<long>(c.logStart.size())),
                  c.logStart);
        EXPECT_EQ(files.openNow("A:PREGUNTA"), 0);
        EXPECT_TRUE(gameScreenShown(t.console)) << "the game screen stays until play\n"
                                                << t.console.dump();
    }
}

TEST(DiskErrorRecovery, AFailedRecordReadRetriesTheSameRecord) {
    const long thirtieth = cleanLoad(60, 2, 25).recordsRead.at(29);
    FakeFiles files;
    files.setNumberedBank(60);
    files.failReadRecord("A:PREGUNTA", thirtieth);
    TestGame t(&files);
    Player player(t.console);
    load(t, files, 2, 25);
    const std::string failed = "record A:PREGUNTA " + std::to_string(thirtieth);
    const auto at = std::find(files.log.begin(), files.log.end(), failed + " failed");
    ASSERT_NE(at, files.log.end());
    // The count read again (the same bank is in), then the same record.
    const std::vector<std::string> after(std::next(at), std::next(at, 5));
    EXPECT_EQ(after, (std::vector<std::string>{"open A:NUMMAX", "number A:NUMMAX", "close A:NUMMAX",
                                               failed}));
}

TEST(DiskErrorRecovery, BadCountFilesFailTheCountStepUntilTheDiskIsFixed) {
    const std::string counts[] = {"",       "\r\n",     "CIEN\r\n", "0\r\n",
                                  "-3\r\n", "1501\r\n", "15O\r\n",  "99999999999\r\n"};
    const Outcome clean = cleanLoad(20, 1, 15);
    for (const std::string& count : counts) {
        SCOPED_TRACE("NUMMAX \"" + count + "\"");
        FakeFiles files;
        files.setNumberedBank(20);
        files.setFile("A:NUMMAX", count);
        TestGame t(&files);
        Player player(t.console);
        player.atScreen = [&](int) { files.setFile("A:NUMMAX", "20\r\n"); };
        EXPECT_TRUE(load(t, files, 1, 15) == clean);
        EXPECT_EQ(player.screens, 1);
    }
}

TEST(DiskErrorRecovery, ABankShorterThanItsCountFailsTheRecordReadUntilFixed) {
    const std::string shortBanks[] = {"15 whole records", "14 and a half records", "no bank file"};
    for (const std::string& what : shortBanks) {
        SCOPED_TRACE(what);
        FakeFiles files;
        files.setNumberedBank(20);
        const std::string full = files.contents("A:PREGUNTA");
        if (what == "no bank file") {
            files.removeFile("A:PREGUNTA");
        } else {
            files.setFile("A:PREGUNTA", full.substr(0, what[1] == '5' ? 15 * kRecordSize
                                                                      : 14 * kRecordSize + 51));
        }
        TestGame t(&files);
        Player player(t.console);
        player.atScreen = [&](int) { files.setFile("A:PREGUNTA", full); };
        const Outcome outcome = load(t, files, 1, 15);
        EXPECT_EQ(player.screens, 1);
        std::set<int> records;
        for (int k = 1; k <= 15; ++k) {
            records.insert(FakeFiles::recordOf(outcome.questions[k]));
        }
        EXPECT_EQ(records.size(), 15u);
        EXPECT_GE(*records.begin(), 1);
        EXPECT_LE(*records.rbegin(), 20);
        EXPECT_EQ(outcome.nextDraw - 1 + outcome.remaining, 20);
    }
}

}  // namespace
}  // namespace qr
