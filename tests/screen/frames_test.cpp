#include "layout/frames.h"

#include <gtest/gtest.h>

#include "core/repeated.h"
#include "layout/layout.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

TEST(Frames, DoubleFrameIsSteppedAndYellow) {
    TestGame t;
    t.console.write("old");
    drawDoubleFrame(t.game);
    EXPECT_EQ(t.console.row(1),
              std::string(6, ' ') + "╔" + repeated("═", 64) + "╗" + std::string(8, ' '));
    EXPECT_EQ(t.console.text(2, 6, 68), "╔╝" + std::string(64, ' ') + "╚╗");
    for (int row = 3; row <= 22; ++row) {
        EXPECT_EQ(t.console.text(row, 6, 1), "║");
        EXPECT_EQ(t.console.text(row, 73, 1), "║");
    }
    EXPECT_EQ(t.console.text(23, 6, 68), "╚╗" + std::string(64, ' ') + "╔╝");
    EXPECT_EQ(t.console.row(24),
              std::string(6, ' ') + "╚" + repeated("═", 64) + "╝" + std::string(8, ' '));
    EXPECT_EQ(t.console.foregrounds(24).substr(6, 66), std::string(66, 'E'));
    EXPECT_EQ(t.console.foreground(), kYellow);
    EXPECT_FALSE(t.console.cursorVisible());
}

TEST(Frames, StandardScreenShowsTheTitleInRedOnRowsTwoToFive) {
    TestGame t;
    drawStandardScreen(t.game);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.console.text(2 + i, 13, 55), cp437ToUtf8(t.game.catalogue[kTitleRows[i]]));
        EXPECT_EQ(t.console.foregrounds(2 + i).substr(12, 55), std::string(55, '4'));
    }
    EXPECT_EQ(t.console.text(2, 6, 2), "╔╝");
    EXPECT_EQ(t.console.foreground(), kRed);
}

TEST(Frames, InputBoxClearsItsFieldAndEndsYellow) {
    TestGame t;
    t.console.moveCursor(22, 32, false);
    t.console.write("TYPED");
    drawInputBox(t.game);
    EXPECT_EQ(t.console.text(21, 31, 18), "┌────────────────┐");
    EXPECT_EQ(t.console.text(22, 31, 18), "│                │");
    EXPECT_EQ(t.console.text(23, 31, 18), "└────────────────┘");
    EXPECT_EQ(t.console.foreground(), kYellow);
}

TEST(Frames, PanelPlainAndHighlighted) {
    TestGame t;
    t.game.state.players[1].name = "JUAN      ";
    t.game.state.players[1].score = 60;
    t.game.state.players[2].name = "ANA       ";
    t.game.state.currentPlayer = 1;
    drawPanel(t.game, 0);
    EXPECT_EQ(t.console.text(2, 11, 21), "1:JUAN         60    ");
    EXPECT_EQ(t.console.backgrounds(2).substr(10, 20), std::string(20, '0'));
    t.game.state.currentPlayer = 2;
    drawPanel(t.game, 1);
    EXPECT_EQ(t.console.text(2, 50, 16), "2:ANA          0");
    EXPECT_EQ(t.console.foregrounds(2).substr(49, 16), std::string(16, '0'));
    EXPECT_EQ(t.console.backgrounds(2).substr(49, 16), std::string(16, '7'));
    EXPECT_EQ(t.console.foreground(), kLightGrey);
    EXPECT_EQ(t.console.background(), kBlack);
    EXPECT_FALSE(t.console.cursorVisible());
    t.game.state.currentPlayer = 1;
    drawPanel(t.game, 2);  // any flag but 1 is plain
    EXPECT_EQ(t.console.backgrounds(2).substr(10, 5), "00000");
}

TEST(Frames, TypeMessageTakesTwentyPausesAndCentresTheText) {
    TestGame t;
    const double start = t.console.clock();
    typeMessage(t.game, 21, Text::kVeryGood, 2);  // "MUY BIEN!", 9 characters: 6 leading blanks
    EXPECT_NEAR(t.console.clock() - start, 20 * 0.15, 1e-9);
    EXPECT_EQ(t.console.text(21, 30, 20), "      MUY BIEN!     ");
    EXPECT_FALSE(t.console.cursorVisible());
}

// Step K writes the K-th field character at column 29 + K and leaves the
// cursor there, so once the field text has run out the next leader stands one
// column behind the step: twice just after the text, then on across the field.
TEST(Frames, TypeMessageLeaderFollowsTheStepsPastAShortText) {
    // Watch the field during each pause: the leader is on screen exactly then.
    std::vector<int> leaderColumns;
    TestGame t;
    t.console.onPause = [&](TestConsole& c) {
        for (int column = 30; column <= 50; ++column) {
            if (c.screen().at(21, column).character == 2) {
                leaderColumns.push_back(column);
            }
        }
    };
    setWorkLine(t.game, cp437("MUY BIEN!"));
    typeMessage(t.game, 21, Text::kWorkLine, 2);
    ASSERT_EQ(leaderColumns.size(), 20u);
    const std::vector<int> expected = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                                       40, 41, 42, 43, 44, 45, 45, 46, 47, 48};
    EXPECT_EQ(leaderColumns, expected);
    EXPECT_EQ(t.console.text(21, 30, 21), "      MUY BIEN!      ");
}

TEST(Frames, TypeMessageWithTwentyCharactersHasNoLeadingBlanks) {
    TestGame t;
    setWorkLine(t.game, cp437("ABCDEFGHIJKLMNOPQRST"));
    typeMessage(t.game, 21, Text::kWorkLine, 1);
    EXPECT_EQ(t.console.text(21, 29, 22), " ABCDEFGHIJKLMNOPQRST ");
}

TEST(Frames, FillBlockFillsTopToBottomMinusOne) {
    TestGame t;
    fillBlock(t.game, 176, 4, 3, 5, 6);
    EXPECT_EQ(t.console.text(3, 3, 7), " ░░░░░ ");
    EXPECT_EQ(t.console.text(5, 4, 5), "░░░░░");
    EXPECT_EQ(t.console.text(6, 4, 5), "     ");
    fillBlock(t.game, 219, 10, 8, 3, 8);
    EXPECT_EQ(t.console.row(8), std::string(80, ' '));
}

TEST(Frames, ShortPauseIsAHundredAndFiftyMilliseconds) {
    TestGame t;
    const double start = t.console.clock();
    shortPause(t.game);
    EXPECT_DOUBLE_EQ(t.console.clock(), start + 0.15);
}

}  // namespace
}  // namespace qr
