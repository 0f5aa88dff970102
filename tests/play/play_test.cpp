#include "play/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "play_fixture.h"
#include "sound/cues.h"

namespace qr {
namespace {

using testing::answerRight;
using testing::PlayTable;
using testing::TurnDriver;
using testing::TurnSeen;

const std::string kWall = "║";

// A row inside the frame: walls at columns 6 and 73 around `inside` from `column`.
std::string framed(int column, const std::string& inside, int cells) {
    return std::string(5, ' ') + kWall + std::string(static_cast<std::size_t>(column - 7), ' ') +
           inside + std::string(static_cast<std::size_t>(72 - (column + cells - 1)), ' ') + kWall +
           std::string(7, ' ');
}
const std::string kEmptyRow = framed(7, "", 0);

// --- The table of question values -------------------------------------------

struct Range {
    int questions;
    int lowest60, highest60, lowest50, highest50, lowestSum, highestSum;
};

TEST(PointsTable, SameCountsForEveryPlayerWithinTheirRanges) {
    for (const Range range : {Range{15, 2, 4, 3, 7, 670, 740}, Range{20, 3, 5, 4, 10, 910, 980},
                              Range{25, 3, 7, 5, 13, 1120, 1240}}) {
        std::set<int> sums;
        bool ordersDiffer = false;
        for (int seed = 1; seed <= 3000; ++seed) {
            PlayTable t(4, range.questions);
            t.game.random.seed(seed);
            buildPointsTable(t.game);
            std::array<int, 5> sum{}, count60{}, count50{};
            for (int p = 1; p <= 4; ++p) {
                for (int n = 1; n <= range.questions; ++n) {
                    const int value = t.game.state.pointsTable[p][n];
                    ASSERT_TRUE(value == 60 || value == 50 || value == 40) << value;
                    sum[p] += value;
                    count60[p] += value == 60;
                    count50[p] += value == 50;
                }
                ASSERT_EQ(sum[p], sum[1]) << "seed " << seed << ", player " << p;
                ASSERT_EQ(count60[p], count60[1]);
                ordersDiffer =
                    ordersDiffer || t.game.state.pointsTable[p] != t.game.state.pointsTable[1];
            }
            ASSERT_GE(count60[1], range.lowest60) << range.questions << " questions, seed " << seed;
            ASSERT_LE(count60[1], range.highest60)
                << range.questions << " questions, seed " << seed;
            ASSERT_GE(count50[1], range.lowest50) << range.questions << " questions, seed " << seed;
            ASSERT_LE(count50[1], range.highest50)
                << range.questions << " questions, seed " << seed;
            sums.insert(sum[1]);
        }
        EXPECT_EQ(*sums.begin(), range.lowestSum) << range.questions << " questions";
        EXPECT_EQ(*sums.rbegin(), range.highestSum) << range.questions << " questions";
        EXPECT_TRUE(ordersDiffer) << "each player's values are shuffled on their own";
    }
}

TEST(PointsTable, DrawsTwoCountsAndOneNumberPerExchange) {
    for (int players = 1; players <= 4; ++players) {
        PlayTable t(players, 20);
        t.game.random.seed(12.5);
        RandomGenerator copy = t.game.random;
        buildPointsTable(t.game);
        for (int i = 0; i < 2 + players * 20 - 1; ++i) copy.next();
        EXPECT_EQ(t.game.random.last(), copy.next()) << players << " players";
    }
}

// --- Whole games --------------------------------------------------------------

// The name line inside the player box, with the box's sides.
std::string nameLine(const std::string& name, int value) {
    return "│" + name + ", POR " + std::to_string(value) + " PTS.│";
}

TEST(PlayGame, OnePlayerAnswersFifteenQuestionsInPoolOrder) {
    PlayTable t(1, 15);
    t.game.random.seed(3);
    TurnDriver driver(t, answerRight);
    playGame(t.game);

    const auto& state = t.game.state;
    ASSERT_EQ(driver.turns.size(), 15u);
    int possible = 0;
    for (int k = 1; k <= 15; ++k) {
        const TurnSeen& seen = driver.turns[static_cast<std::size_t>(k - 1)];
        SCOPED_TRACE("turn " + std::to_string(k));
        EXPECT_EQ(seen.player, 1);
        EXPECT_EQ(seen.question, k);
        EXPECT_EQ(seen.value, state.pointsTable[1][k]);
        possible += seen.value;
        EXPECT_EQ(seen.nameLine, nameLine("ANA       ", seen.value));
        const std::string round = std::to_string(k);
        EXPECT_EQ(seen.roundCounter, "   " + round + std::string(3 - round.size(), ' '));
        EXPECT_EQ(seen.roundColours.substr(1, 3 + round.size()),
                  std::string(3 + round.size(), 'E'));
        EXPECT_EQ(seen.clock, "20.0");
        EXPECT_EQ(seen.clockColours, "EEEE");
        EXPECT_FALSE(seen.cursorShownAtPrompt);
        EXPECT_EQ(seen.panelBackgrounds.substr(10, 16), std::string(16, '7')) << "highlighted";
        EXPECT_EQ(seen.questionRows[0], framed(9, "PALABRA NUMERO " + std::to_string(k),
                                               15 + static_cast<int>(round.size())));
        EXPECT_EQ(seen.questionColours.substr(8, 15), std::string(15, '7'));
        // The tick right after the prompt, before the wait's first poll.
        const auto tick =
            std::find_if(t.sound.calls.begin(), t.sound.calls.end(), [&](const SoundCall& c) {
                return c.kind == SoundCall::kTone && c.ticks == 1 &&
                       c.time >= seen.promptTime - 0.0015;
            });
        ASSERT_NE(tick, t.sound.calls.end());
        EXPECT_LE(tick->time, seen.promptTime);
    }
    EXPECT_EQ(state.players[1].possiblePoints, possible);
    EXPECT_EQ(state.players[1].score, possible);
    EXPECT_EQ(state.round, 0);
    EXPECT_EQ(t.sound.count(kCorrectTune), 15u);
    EXPECT_EQ(t.sound.countTones(1), static_cast<std::size_t>(15 + possible / 5))
        << "a tick after each prompt and one for each 5 points";
    EXPECT_EQ(t.console.backgrounds(2).substr(10, 16), std::string(16, '0')) << "plain at the end";
}

TEST(PlayGame, PlayersTakeTurnsOverThePoolAndEndWithEqualPossiblePoints) {
    struct Case {
        int players, questions, timeLimit, lowest, highest;
        std::string clock;
    };
    for (const Case& c : {Case{2, 15, 20, 670, 740, "20.0"}, Case{3, 20, 40, 910, 980, "40.0"},
                          Case{4, 25, 60, 1120, 1240, "60.0"}}) {
        PlayTable t(c.players, c.questions, c.timeLimit);
        t.game.random.seed(c.players);
        // Scores of an earlier game are cleared.
        for (int p = 1; p <= 4; ++p)
            t.game.state.players[p].score = t.game.state.players[p].possiblePoints = 500;
        TurnDriver driver(t, answerRight);
        driver.keyDelay = 0.01;
        driver.answerDelay = 0.05;
        playGame(t.game);

        const auto& state = t.game.state;
        ASSERT_EQ(driver.turns.size(), static_cast<std::size_t>(c.players * c.questions));
        for (std::size_t i = 0; i < driver.turns.size(); ++i) {
            const TurnSeen& seen = driver.turns[i];
            const int player = static_cast<int>(i) % c.players + 1;
            ASSERT_EQ(seen.player, player) << "turn " << i + 1;
            ASSERT_EQ(seen.question, static_cast<int>(i) + 1) << "turn " << i + 1;
            ASSERT_EQ(seen.nameLine, nameLine(state.players[player].name, seen.value));
            ASSERT_EQ(seen.clock, c.clock);
            for (int p = 1; p <= c.players; ++p) {
                const auto& who = state.players[p];
                const std::size_t cell =
                    static_cast<std::size_t>((who.panelRow == 2 ? 0 : 80) + who.panelColumn - 1);
                EXPECT_EQ(seen.panelBackgrounds.substr(cell, 16),
                          std::string(16, p == player ? '7' : '0'))
                    << "turn " << i + 1 << ": panel " << p;
            }
        }
        for (int p = 1; p <= c.players; ++p) {
            EXPECT_EQ(state.players[p].possiblePoints, state.players[1].possiblePoints) << p;
            EXPECT_EQ(state.players[p].score, state.players[p].possiblePoints) << p;
        }
        EXPECT_GE(state.players[1].possiblePoints, c.lowest);
        EXPECT_LE(state.players[1].possiblePoints, c.highest);
        EXPECT_EQ(state.round, 0);
    }
}

TEST(PlayGame, GraphicQuestionsAskForTheMaterialUntilTheKey) {
    struct Case {
        std::string question;
        bool graphic;
        std::vector<std::string> rows;  // 13, 15, 17, 19 once the field listens
    };
    const std::string longQuestion =
        "CUAL ES EL NOMBRE DEL RIO MAS LARGO QUE CRUZA LA CAPITAL DEL PAIS DEL MAPA";
    const std::vector<Case> cases = {
        {"1 QUE PAIS MUESTRA EL MAPA",
         true,
         {framed(9, "QUE PAIS MUESTRA EL MAPA", 24), kEmptyRow, kEmptyRow, kEmptyRow}},
        {"0X" + longQuestion,
         false,
         {framed(9, "CUAL ES EL NOMBRE DEL RIO MAS LARGO QUE CRUZA LA CAPITAL DEL", 60),
          framed(9, "PAIS DEL MAPA", 13), kEmptyRow, kEmptyRow}},
        {"9 CUANTOS LADOS TIENE",
         true,
         {framed(9, "CUANTOS LADOS TIENE", 19), kEmptyRow, kEmptyRow, kEmptyRow}},
        {"A CAPITAL DE PERU",
         false,
         {framed(9, "CAPITAL DE PERU", 15), kEmptyRow, kEmptyRow, kEmptyRow}},
    };
    PlayTable t(1, 15);
    for (std::size_t i = 0; i < cases.size(); ++i)
        t.game.state.questionPool[static_cast<int>(i) + 1] = cases[i].question;
    TurnDriver driver(t, answerRight);
    playGame(t.game);

    const std::string graphicLine = "ANA       , TENGA LISTO EL EQUIPO GRAFICO";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TurnSeen& seen = driver.turns[i];
        SCOPED_TRACE(cases[i].question);
        EXPECT_EQ(seen.graphicLine, cases[i].graphic ? framed(20, graphicLine, 41) : kEmptyRow)
            << "row 13 while the prompt is up";
        if (cases[i].graphic) {
            EXPECT_EQ(seen.graphicColours.substr(19, 41), std::string(41, '2'));
        }
        EXPECT_EQ(seen.questionRows, cases[i].rows) << "the question once the key is pressed";
    }
}

TEST(PlayGame, OnlyAKeyPressedAfterThePromptStartsTheTurn) {
    for (const std::string& startKey :
         {std::string(" "), extendedKey(kScanF1), std::string("\r")}) {
        PlayTable t(2, 15);
        TurnDriver driver(t, [](PlayTable& table, const TurnSeen& seen) {
            // A key typed while the praise is still being typed.
            table.console.typeAt(table.console.clock() + 2.0, "Q");
            return answerRight(table, seen);
        });
        driver.startKey = startKey;
        playGame(t.game);
        ASSERT_EQ(driver.turns.size(), 30u);
        for (std::size_t i = 0; i < driver.turns.size(); ++i) {
            const TurnSeen& seen = driver.turns[i];
            EXPECT_GE(seen.fieldTime - seen.promptTime, driver.keyDelay)
                << "turn " << i + 1 << " started before its key";
        }
    }
}

TEST(PlayGame, TimeoutWrongAndCloseAnswersShowTheirFeedbackAndScore) {
    PlayTable t(1, 15);
    t.game.random.seed(8);
    TurnDriver driver(t, [](PlayTable& table, const TurnSeen& seen) -> std::optional<std::string> {
        switch (seen.question) {
            case 1:
                return std::nullopt;  // the time runs out
            case 2:
                return std::string("NADA");  // wrong
            case 3:
                return std::string("RIOAS");  // RIOA with one letter more: close
            default:
                return answerRight(table, seen);
        }
    });
    playGame(t.game);
    const auto& state = t.game.state;
    const auto& film = t.film;
    struct Expect {
        int turn;
        std::string message;
        double after;  // seconds after the field began to listen
        std::string answer;
    };
    for (const Expect& e : {Expect{1, "     LO SIENTO!     ", 19.8, "        LAGOA       "},
                            Expect{2, "    QUE LASTIMA!    ", 1.0, "       MONTEA       "},
                            Expect{3, "      POR POCO!☺    ", 1.0, "        RIOA        "}}) {
        const TurnSeen& seen = driver.turns[static_cast<std::size_t>(e.turn - 1)];
        const double from = seen.fieldTime + e.after;
        auto message = std::find_if(film.begin(), film.end(), [&](const auto& f) {
            return f.time >= from && f.text == e.message;
        });
        ASSERT_NE(message, film.end()) << "turn " << e.turn << ": no |" << e.message << "|";
        EXPECT_LT(message->time, from + 3.2) << "turn " << e.turn;
        auto answer =
            std::find_if(message, film.end(), [&](const auto& f) { return f.text == e.answer; });
        ASSERT_NE(answer, film.end())
            << "turn " << e.turn << ": the answer |" << e.answer << "| not revealed";
        const TurnSeen& next = driver.turns[static_cast<std::size_t>(e.turn)];
        EXPECT_LT(answer->time, next.promptTime) << "turn " << e.turn;
    }
    int expected = state.pointsTable[1][3] / 2;
    for (int k = 4; k <= 15; ++k) expected += state.pointsTable[1][k];
    EXPECT_EQ(state.players[1].score, expected);
}

// Another right form wins as the stored answer does; a slip of one wins
// half, and the feedback then reveals the stored answer.
TEST(PlayGame, OtherRightFormsScoreInFullAndTheirSlipsHalf) {
    PlayTable t(1, 15);
    t.game.random.seed(8);
    auto& state = t.game.state;
    state.otherPool[1] = {"ESTANQUE", "LAGUNA"};  // entry 1 is answered LAGOA
    state.otherPool[2] = {"SIERRA"};              // entry 2, MONTEA
    TurnDriver driver(t, [](PlayTable& table, const TurnSeen& seen) -> std::optional<std::string> {
        switch (seen.question) {
            case 1:
                return std::string("LAGUNA");
            case 2:
                return std::string("SIERAA");  // 5 of 6 against SIERRA, nothing near MONTEA
            case 3:
                return std::string("SIERRA");  // another entry's form counts for nothing here
            default:
                return answerRight(table, seen);
        }
    });
    driver.answerDelay = 0;  // typed the moment the question shows
    playGame(t.game);
    const std::string praise[] = {"      MUY BIEN!     ", "     EXCELENTE!     ",
                                  "       BRAVO!       "};
    const std::string praised = praise[static_cast<int>(std::floor(3 * t.game.random.last()))];
    auto shownDuring = [&](int turn, const std::string& text) {
        const double from = driver.turns[static_cast<std::size_t>(turn - 1)].fieldTime;
        const double to = driver.turns[static_cast<std::size_t>(turn)].promptTime;
        return std::any_of(t.film.begin(), t.film.end(), [&](const auto& f) {
            return f.time >= from && f.time < to && f.text == text;
        });
    };
    EXPECT_TRUE(shownDuring(1, praised));
    EXPECT_FALSE(shownDuring(1, "        LAGOA       ")) << "no answer revealed after a right one";
    EXPECT_TRUE(shownDuring(2, "      POR POCO!☺    "));
    EXPECT_TRUE(shownDuring(2, "       MONTEA       ")) << "the stored answer revealed";
    EXPECT_TRUE(shownDuring(3, "    QUE LASTIMA!    "));
    int expected = state.pointsTable[1][1] + state.pointsTable[1][2] / 2;
    for (int k = 4; k <= 15; ++k) expected += state.pointsTable[1][k];
    EXPECT_EQ(state.players[1].score, expected);
}

TEST(PlayGame, AnUnansweredTurnEndsTheMomentLessThanAFifthOfASecondIsLeft) {
    for (const int limit : {20, 40, 60}) {
        SCOPED_TRACE(std::to_string(limit) + " s per answer");
        PlayTable t(1, 15, limit);
        t.game.random.seed(5);
        TurnDriver driver(t, [](PlayTable& table, const TurnSeen& seen) {
            return seen.question == 2 ? std::nullopt : answerRight(table, seen);
        });
        playGame(t.game);
        ASSERT_GE(driver.turns.size(), 2u);
        // The driver sees the field one poll after the editor set its deadline.
        const double listening = driver.turns[1].fieldTime - t.console.pollStep;
        const auto tune =
            std::find_if(t.sound.calls.begin(), t.sound.calls.end(), [&](const SoundCall& c) {
                return c.kind == SoundCall::kMusic && c.macro == kWrongTune;
            });
        ASSERT_NE(tune, t.sound.calls.end());
        EXPECT_NEAR(tune->time - listening, limit - 0.2, 0.0005)
            << "the time is up, and the feedback starts, once less than 0.2 s is left";
    }
}

TEST(PlayGame, EveryCorrectAnswerOfAGameShowsTheSamePraise) {
    const std::string praises[] = {"      MUY BIEN!     ", "     EXCELENTE!     ",
                                   "       BRAVO!       "};
    std::set<std::string> chosen;
    for (int seed = 1; seed <= 12; ++seed) {
        PlayTable t(2, 15);
        t.game.random.seed(seed);
        TurnDriver driver(t, answerRight);
        driver.keyDelay = 0.01;
        playGame(t.game);
        std::set<std::string> shown;
        for (const auto& f : t.film) {
            for (const auto& p : praises) {
                if (f.text == p)
                    shown.insert(p);
            }
        }
        ASSERT_EQ(shown.size(), 1u) << "seed " << seed;
        EXPECT_EQ(*shown.begin(), praises[static_cast<int>(std::floor(3 * t.game.random.last()))])
            << "chosen by the last number of the points table";
        chosen.insert(*shown.begin());
    }
    EXPECT_GT(chosen.size(), 1u) << "each game chooses anew";
}

}  // namespace
}  // namespace qr
