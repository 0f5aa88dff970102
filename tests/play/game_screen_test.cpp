#include "play/game_screen.h"

#include <gtest/gtest.h>

#include "core/repeated.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// A whole screen row as the player reads it, and its foreground colours.
struct RowCase {
    int row;
    std::string text;
    std::string colours;
};

void expectRows(const TestConsole& console, const std::vector<RowCase>& rows) {
    for (const auto& expected : rows) {
        EXPECT_EQ(console.row(expected.row), expected.text) << "row " << expected.row << "\n"
                                                            << console.dump();
        EXPECT_EQ(console.foregrounds(expected.row), expected.colours) << "row " << expected.row;
    }
}

// The screen is cleared in yellow, so every cell not drawn over stays yellow.
std::string colours(int from, int length, char colour) {
    std::string out(80, 'E');
    for (int c = from; c < from + length; ++c) out[static_cast<std::size_t>(c - 1)] = colour;
    return out;
}

const std::string kWall = "║";

std::string walled(int column, const std::string& inside, int width) {
    // Frame walls at columns 6 and 73 around a piece starting at `column`.
    return spaces(5) + kWall + spaces(column - 7) + inside + spaces(72 - (column + width - 1)) +
           kWall + spaces(7);
}

TEST(GameScreen, LaysOutEveryFixedRowInItsColours) {
    TestGame t;
    t.game.state.playerCount = 4;
    const char* names[] = {"ANA       ", "BETO      ", "CARLA     ", "DIEGO     "};
    for (int p = 1; p <= 4; ++p) {
        t.game.state.players[p].name = names[p - 1];
        t.game.state.players[p].score = 10 * p;
    }
    t.console.write("left over");
    drawGameScreen(t.game);

    const std::string separator = spaces(5) + "╠" + repeated("═", 66) + "╣" + spaces(7);
    const std::string boxTop = "┌" + repeated("─", 23) + "┐";
    const std::string boxMiddle = "│" + spaces(23) + "│";
    const std::string boxBottom = "└" + repeated("─", 23) + "┘";
    const std::string yellowRow(80, 'E');
    std::string panelColours = colours(11, 17, '7');
    panelColours.replace(49, 17, 17, '7');

    expectRows(t.console,
               {
                   {2,
                    spaces(5) + "╔╝   1:ANA          10" + spaces(22) + "2:BETO         20" +
                        spaces(5) + "╚╗" + spaces(7),
                    panelColours},
                   {5, separator, yellowRow},
                   {6, walled(28, boxTop, 25), colours(28, 25, '4')},
                   {7, walled(28, boxMiddle, 25), colours(28, 25, '4')},
                   {8, walled(28, boxBottom, 25), colours(28, 25, '4')},
                   {9, walled(19, "╒══════╕" + spaces(26) + "╒══════╕", 42), colours(19, 42, '2')},
                   {10, walled(19, "│      │" + spaces(26) + "│ 00:0 │", 42), colours(19, 42, '2')},
                   {11, walled(19, "╘══════╛" + spaces(26) + "╘══════╛", 42), colours(19, 42, '2')},
                   {12, separator, yellowRow},
                   {20, walled(28, boxTop, 25), colours(28, 25, 'C')},
                   {21, walled(28, boxMiddle, 25), colours(28, 25, 'C')},
                   {22, walled(28, boxBottom, 25), colours(28, 25, 'C')},
               });
    EXPECT_EQ(t.console.text(4, 11, 17), "3:CARLA        30");
    EXPECT_EQ(t.console.text(4, 50, 17), "4:DIEGO        40");
    for (int row : {3, 13, 14, 15, 16, 17, 18, 19}) {
        EXPECT_EQ(t.console.row(row), walled(7, "", 0)) << "row " << row;
    }
    EXPECT_EQ(t.console.foreground(), kLightGrey);
    EXPECT_EQ(t.console.background(), kBlack);
}

TEST(GameScreen, FewerPlayersLeaveTheirPanelPlacesBlank) {
    for (int count = 1; count <= 3; ++count) {
        TestGame t;
        t.game.state.playerCount = count;
        for (int p = 1; p <= 4; ++p) t.game.state.players[p].name = "NOMBRE    ";
        drawGameScreen(t.game);
        const bool shown[] = {true, count >= 2, count >= 3, false};
        for (int p = 1; p <= 4; ++p) {
            const auto& player = t.game.state.players[p];
            const std::string expected =
                shown[p - 1] ? std::to_string(p) + ":NOMBRE       0" : spaces(16);
            EXPECT_EQ(t.console.text(player.panelRow, player.panelColumn, 16), expected)
                << count << " players, panel " << p;
        }
    }
}

TEST(GameScreen, RedrawShowsScoresAndResetsTheClockBoxButKeepsTheTurn) {
    TestGame t;
    t.game.state.playerCount = 2;
    t.game.state.players[1].name = "ANA       ";
    t.game.state.players[2].name = "BETO      ";
    drawGameScreen(t.game);
    t.console.moveCursor(10, 21, false);
    t.console.write("  3 ");
    t.console.moveCursor(10, 55, false);
    t.console.write("12.5");
    t.game.state.players[2].score = 125;
    t.game.state.currentPlayer = 2;

    drawGameScreen(t.game);
    EXPECT_EQ(t.console.text(10, 19, 8), "│      │");
    EXPECT_EQ(t.console.text(10, 53, 8), "│ 00:0 │");
    EXPECT_EQ(t.console.text(2, 50, 18), "2:BETO         125");
    EXPECT_EQ(t.game.state.currentPlayer, 2);
}

}  // namespace
}  // namespace qr
