#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/numbers.h"
#include "core/random.h"

namespace qr {
namespace {

TEST(NumberForms, PlainTextAndTenths) {
    EXPECT_EQ(plainNumber(3), " 3 ");
    EXPECT_EQ(plainNumber(0), " 0 ");
    EXPECT_EQ(plainNumber(-12), "-12 ");
    EXPECT_EQ(textNumber(600), " 600");
    struct Case {
        double value;
        const char* shown;
    };
    for (const Case& c : {Case{20, "20.0"}, Case{9.46, " 9.5"}, Case{0, " 0.0"},
                          Case{10.04, "10.0"}, Case{59.99, "60.0"}, Case{-0.3, " 0.0"}}) {
        EXPECT_EQ(tenthsPattern(c.value), c.shown) << c.value;
    }
}

TEST(StartState, PanelsBlankLineAndCounters) {
    GameState state = startState();
    EXPECT_EQ(state.playerCount, 1);
    EXPECT_EQ(state.players[1].panelRow, 2);
    EXPECT_EQ(state.players[1].panelColumn, 11);
    EXPECT_EQ(state.players[2].panelColumn, 50);
    EXPECT_EQ(state.players[3].panelRow, 4);
    EXPECT_EQ(state.players[4].panelColumn, 50);
    EXPECT_EQ(state.blankLine, std::string(70, ' '));
    EXPECT_FALSE(state.bankShuffled);
    EXPECT_EQ(state.questionsRemaining, 0);
    EXPECT_EQ(state.sameParticipants, 0);
    EXPECT_THROW(state.players[0], std::out_of_range);
    EXPECT_THROW(state.questionPool[101], std::out_of_range);
}

TEST(RandomGenerator, UniformInUnitIntervalRepeatableAndRemembersTheLast) {
    RandomGenerator a, b;
    a.seed(45296.75);
    b.seed(45296.75);
    double sum = 0;
    for (int i = 0; i < 100000; ++i) {
        const double x = a.next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        ASSERT_EQ(x, b.next());
        ASSERT_EQ(a.last(), x);
        sum += x;
    }
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
    RandomGenerator c;
    c.seed(45296.80);
    a.seed(45296.75);
    EXPECT_NE(a.next(), c.next());
}

}  // namespace
}  // namespace qr
