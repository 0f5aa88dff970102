#include "results/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/repeated.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

struct Entry {
    std::string name;
    int score;
    int possible;
};

void enterPlayers(TestGame& t, const std::vector<Entry>& entries) {
    t.game.state.playerCount = static_cast<int>(entries.size());
    for (int p = 1; p <= static_cast<int>(entries.size()); ++p) {
        const Entry& e = entries[static_cast<std::size_t>(p - 1)];
        Player& player = t.game.state.players[p];
        player.name = e.name + std::string(10 - e.name.size(), ' ');
        player.score = e.score;
        player.possiblePoints = e.possible;
    }
}

// Shows the table and answers its prompt half a second later.
void showAndContinue(TestGame& t) {
    t.console.typeAt(t.console.clock() + 0.5, "x");
    showResults(t.game);
}

std::string bar(int blocks) {
    return repeated("█", blocks) + repeated("▒", 20 - blocks);
}

TEST(Results, RanksByTheExchangeProcedure) {
    struct Case {
        std::vector<int> scores;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{10, 10, 20}, {3, 2, 1}},  // the tie comes out reversed
        {{50, 50, 50, 50}, {1, 2, 3, 4}},
        {{0, 30, 10, 20}, {2, 4, 3, 1}},
        {{40}, {1}},
    };
    const std::string names[] = {"UNO", "DOS", "TRES", "CUATRO"};
    for (const Case& c : cases) {
        TestGame t;
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            entries.push_back({names[i], c.scores[i], 600});
        }
        enterPlayers(t, entries);
        showAndContinue(t);
        const int count = static_cast<int>(c.order.size());
        for (int position = 1; position <= count; ++position) {
            const int expected = c.order[static_cast<std::size_t>(position - 1)];
            EXPECT_EQ(t.game.state.rankOrder[position], expected) << "position " << position;
            const int top = 5 * (position - 1) - 3 * count + 15;
            const std::string& name = names[expected - 1];
            EXPECT_EQ(t.console.text(top + 1, 16, 10), name + std::string(10 - name.size(), ' '))
                << t.console.dump();
        }
    }
}

TEST(Results, LinesShowPointsPercentageAndBarAndOnlyAFullBarBlinks) {
    struct Case {
        int score;
        int possible;
        int effectiveness;
        std::string first;
        std::string second;
        char colour;  // of the box and the lines: green, or blinking yellow and yellow
    };
    const Case cases[] = {
        {425, 680, 63, "ANA       :   425 Pts.       " + bar(12),
         "POSIBLES  :   680 Pts.         EFECTIVIDAD : 63 %", '2'},
        {0, 600, 0, "ANA       :     0 Pts.       " + bar(0),
         "POSIBLES  :   600 Pts.         EFECTIVIDAD :  0 %", '2'},
        {510, 600, 85, "ANA       :   510 Pts.       " + bar(17),
         "POSIBLES  :   600 Pts.         EFECTIVIDAD : 85 %", '2'},
        {570, 600, 95, "ANA       :   570 Pts.       " + bar(19),
         "POSIBLES  :   600 Pts.         EFECTIVIDAD : 95 %", '2'},
        {595, 600, 99, "ANA       :   595 Pts.       " + bar(19),  // 99.2 %
         "POSIBLES  :   600 Pts.         EFECTIVIDAD : 99 %", '2'},
        {1235, 1240, 100, "ANA       :  1235 Pts.       " + bar(20),  // 99.6 % rounds up
         "POSIBLES  :  1240 Pts.         EFECTIVIDAD :100 %", 'E'},
        {1500, 1500, 100, "ANA       :  1500 Pts.       " + bar(20),
         "POSIBLES  :  1500 Pts.         EFECTIVIDAD :100 %", 'E'},
        {5, 1500, 0, "ANA       :     5 Pts.       " + bar(0),  // 0.33 % rounds down
         "POSIBLES  :  1500 Pts.         EFECTIVIDAD :  0 %", '2'},
        {0, 0, 0, "ANA       :     0 Pts.       " + bar(0),  // nothing to divide by
         "POSIBLES  :     0 Pts.         EFECTIVIDAD :  0 %", '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " of " + std::to_string(c.possible));
        TestGame t;
        enterPlayers(t, {{"ANA", c.score, c.possible}});
        showAndContinue(t);
        EXPECT_EQ(t.game.state.players[1].effectiveness, c.effectiveness);
        EXPECT_EQ(t.console.text(13, 16, 49), c.first) << t.console.dump();
        EXPECT_EQ(t.console.text(15, 16, 49), c.second) << t.console.dump();
        // Blinking yellow is yellow's code plus 16.
        const char box = c.colour == 'E' ? 'u' : c.colour;
        for (int row = 12; row <= 16; row += 4) {
            EXPECT_EQ(t.console.foregrounds(row).substr(13, 52), std::string(52, box))
                << "box row " << row;
        }
        for (int row = 13; row <= 15; row += 2) {
            EXPECT_EQ(t.console.foregrounds(row).substr(15, 49), std::string(49, c.colour))
                << "line row " << row;
        }
    }
}

TEST(Results, OnePlayerLayout) {
    TestGame t;
    t.console.setColours(kLightGrey, kBlack);
    enterPlayers(t, {{"ANA", 300, 600}});
    showAndContinue(t);
    const std::string blank80(80, ' ');
    const std::string inside = "║" + std::string(50, ' ') + "║";
    EXPECT_EQ(t.console.row(1),
              std::string(23, ' ') + "****** TABLA DE RESULTADOS ******" + std::string(24, ' '));
    for (int row = 2; row <= 11; ++row) {
        EXPECT_EQ(t.console.row(row), blank80) << "row " << row;
    }
    EXPECT_EQ(t.console.text(12, 13, 54), " ╔" + repeated("═", 50) + "╗ ");
    EXPECT_EQ(t.console.text(13, 14, 52), "║ ANA       :   300 Pts.       " + bar(10) + "║");
    EXPECT_EQ(t.console.text(14, 14, 52), inside);
    EXPECT_EQ(t.console.text(15, 14, 52), "║ POSIBLES  :   600 Pts.         EFECTIVIDAD : 50 %║");
    EXPECT_EQ(t.console.text(16, 14, 52), "╚" + repeated("═", 50) + "╝");
    for (int row = 17; row <= 23; ++row) {
        EXPECT_EQ(t.console.row(row), blank80) << "row " << row;
    }
    EXPECT_EQ(t.console.row(24),
              std::string(24, ' ') + "PARA CONTINUAR PULSE UNA TECLA" + std::string(26, ' '));
    // Heading in the colour that was in effect; box and lines green.
    EXPECT_EQ(t.console.foregrounds(1).substr(23, 33), std::string(33, '7'));
    EXPECT_EQ(t.console.foregrounds(12).substr(13, 52), std::string(52, '2'));
    EXPECT_EQ(t.console.foregrounds(13).substr(15, 49), std::string(49, '2'));
    EXPECT_EQ(t.console.foregrounds(24).substr(24, 30), std::string(30, '2'));
}

TEST(Results, BoxColoursAndAFullBarTurnsTheRestYellow) {
    TestGame t;
    // The second player ranks lower but won every possible point.
    enterPlayers(t, {{"ANA", 500, 900}, {"BETO", 480, 480}, {"CIRO", 100, 900}});
    showAndContinue(t);
    // Three players: boxes at 6, 11, 16 in green, blinking yellow, red.
    EXPECT_EQ(t.console.foregrounds(6).substr(13, 52), std::string(52, '2'));
    EXPECT_EQ(t.console.foregrounds(11).substr(13, 52), std::string(52, 'u'));
    EXPECT_EQ(t.console.foregrounds(13).substr(13, 1), "u");
    EXPECT_EQ(t.console.foregrounds(15).substr(13, 52), std::string(52, 'u'));
    EXPECT_EQ(t.console.foregrounds(16).substr(13, 52), std::string(52, '4'));
    // Lines before the full bar take the last box's colour, from it on yellow.
    EXPECT_EQ(t.console.foregrounds(7).substr(15, 49), std::string(49, '4'));
    EXPECT_EQ(t.console.foregrounds(12).substr(15, 49), std::string(49, 'E'));
    EXPECT_EQ(t.console.foregrounds(19).substr(15, 49), std::string(49, 'E'));
    EXPECT_EQ(t.console.foregrounds(24).substr(24, 30), std::string(30, 'E'));
    EXPECT_EQ(t.console.text(12, 16, 49), "BETO      :   480 Pts.       " + bar(20));
    EXPECT_EQ(t.console.text(14, 16, 49), "POSIBLES  :   480 Pts.         EFECTIVIDAD :100 %");
}

TEST(Results, ShownAgainGivesTheSameTableWithTheHeadingInTheMenuColour) {
    TestGame t;
    enterPlayers(t, {{"ANA", 10, 600}, {"BETO", 10, 600}, {"CIRO", 20, 600}, {"DORA", 0, 600}});
    t.console.setColours(kLightGrey, kBlack);
    showAndContinue(t);
    std::vector<std::string> first;
    for (int row = 1; row <= 24; ++row) first.push_back(t.console.row(row));
    EXPECT_EQ(t.console.foregrounds(1).substr(23, 33), std::string(33, '7'));

    t.console.setColours(kGreen, kBlack);
    showAndContinue(t);
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(t.console.row(row), first[static_cast<std::size_t>(row - 1)]) << "row " << row;
    }
    EXPECT_EQ(t.console.foregrounds(1).substr(23, 33), std::string(33, '2'));
    // Four players: boxes from rows 3, 8, 13 and 18, ending on row 22.
    for (int top : {3, 8, 13, 18}) {
        EXPECT_EQ(t.console.text(top, 14, 1), "╔") << "top " << top;
        EXPECT_EQ(t.console.text(top + 4, 65, 1), "╝") << "top " << top;
    }
}

TEST(Results, KeysTypedWhileDrawingAreThrownAway) {
    const std::string keys[] = {"a", extendedKey(kScanF1)};
    for (const std::string& waiting : keys) {
        TestGame t;
        enterPlayers(t, {{"ANA", 300, 600}});
        const double start = t.console.clock();
        t.console.typeNow("z");
        t.console.typeNow(waiting);
        t.console.typeAt(start + 2.0, waiting);  // the one that ends the wait
        showResults(t.game);
        EXPECT_GE(t.console.clock(), start + 2.0);
        EXPECT_EQ(t.console.pendingKeys(), 0u);
    }
}

}  // namespace
}  // namespace qr
