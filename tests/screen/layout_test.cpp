#include "layout/layout.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

class Layout : public ::testing::Test {
  protected:
    void show(std::string text) { setWorkLine(t.game, cp437(text)); }
    TestGame t;
};

TEST_F(Layout, SixtyFiveCharactersAtColumnNineWrapOntoRowNine) {
    showWrapped(t.game, 7, 9, Text::kTimeLimits);
    EXPECT_EQ(t.console.text(7, 9, 64),
              "EL TIEMPO MAXIMO PARA RESPONDER PUEDE SER DE 20,40 O 60         ");
    EXPECT_EQ(t.console.text(9, 9, 10), "SEGUNDOS. ");
    EXPECT_EQ(t.console.row(8), std::string(80, ' '));
    EXPECT_EQ(t.console.cursorRow(), 13);
    EXPECT_EQ(t.console.cursorColumn(), 9);
}

TEST_F(Layout, ExactlyWidthCharactersDoNotCountAsFitting) {
    showWrapped(t.game, 7, 9, Text::kQuestionCounts);  // 64 characters, W = 64
    EXPECT_EQ(t.console.text(7, 9, 64),
              "EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O   ");
    EXPECT_EQ(t.console.text(9, 9, 3), "25 ");

    TestGame other;
    showWrapped(other.game, 7, 8, Text::kQuestionCounts);  // W = 65: shown whole
    EXPECT_EQ(other.console.text(7, 8, 64),
              "EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O 25");
    EXPECT_EQ(other.console.cursorRow(), 7);
    EXPECT_EQ(other.console.cursorColumn(), 72);
}

TEST_F(Layout, ASpaceJustAfterAFullRowLetsTheRowHoldExactlyWidth) {
    // W = 10 at column 63: the row takes all ten A's and the next starts after the space.
    show("AAAAAAAAAA BBBBBBBBB");
    showWrapped(t.game, 3, 63, Text::kWorkLine);
    EXPECT_EQ(t.console.text(3, 63, 10), "AAAAAAAAAA");
    EXPECT_EQ(t.console.text(5, 63, 10), "BBBBBBBBB ");
}

TEST_F(Layout, ARemainderOfExactlyWidthDoesNotFitEither) {
    // Ten B's remain for a row of ten: no space to break at, so the row stays
    // empty, the start moves one on and the next row gets the other nine.
    show("AAAAAAAAAA BBBBBBBBBB");
    showWrapped(t.game, 3, 63, Text::kWorkLine);
    EXPECT_EQ(t.console.text(3, 63, 10), "AAAAAAAAAA");
    EXPECT_EQ(t.console.text(5, 63, 10), std::string(10, ' '));
    EXPECT_EQ(t.console.text(7, 63, 10), "BBBBBBBBB ");
}

TEST_F(Layout, AWordLongerThanTheRowLeavesRowsEmptyAndTheRestUnshown) {
    show("ABCDEFGHIJKLMNOP QR");  // W = 10 at column 63
    showWrapped(t.game, 3, 63, Text::kWorkLine);
    // No space among positions 1..11: row 3 stays empty and P moves one on,
    // and so on until the break at 17 lies in reach; the last visited row is 3 + 2*3.
    EXPECT_EQ(t.console.text(3, 63, 10), std::string(10, ' '));
    EXPECT_EQ(t.console.text(5, 63, 10), std::string(10, ' '));
    EXPECT_EQ(t.console.text(7, 63, 10), std::string(10, ' '));
    EXPECT_EQ(t.console.text(9, 63, 10), std::string(10, ' '));
}

TEST_F(Layout, AShortTextLeavesTheCursorRightBehindIt) {
    showWrapped(t.game, 15, 9, Text::kPlayerCountLabel);
    EXPECT_EQ(t.console.cursorRow(), 15);
    EXPECT_EQ(t.console.cursorColumn(), 9 + 19);
}

TEST_F(Layout, EmptyTexts) {
    show("");
    showCentred(t.game, 5, Text::kWorkLine);
    EXPECT_EQ(t.console.cursorColumn(), 40);
    showWrapped(t.game, 6, 12, Text::kWorkLine);
    EXPECT_EQ(t.console.cursorRow(), 6);
    EXPECT_EQ(t.console.cursorColumn(), 12);
    EXPECT_EQ(t.console.row(5), std::string(80, ' '));
}

TEST_F(Layout, CentringRoundsHalvesUpAndCountsEdgeSpaces) {
    struct Case {
        int length;
        int column;
    };
    for (Case c :
         {Case{66, 7}, Case{18, 31}, Case{23, 29}, Case{9, 36}, Case{0, 40}, Case{1, 40}}) {
        EXPECT_EQ(centringColumn(c.length), c.column) << c.length;
    }
    showCentred(t.game, 10,
                Text::kPleaseWait);  // "ESPERE UN MOMENTO,POR FAVOR " with its trailing space
    EXPECT_EQ(t.console.text(10, 26, 28), "ESPERE UN MOMENTO,POR FAVOR ");
    EXPECT_EQ(t.console.cursorColumn(), 54);
}

TEST_F(Layout, LayoutLeavesColoursAndCursorVisibilityAlone) {
    t.console.setColours(kMagenta, kBlack);
    t.console.showCursor(false);
    showCentred(t.game, 3, Text::kProductName);
    showWrapped(t.game, 5, 9, Text::kTimeLimits);
    blankField(t.game, 7, 9, 5);
    EXPECT_FALSE(t.console.cursorVisible());
    EXPECT_EQ(t.console.foreground(), kMagenta);
    EXPECT_EQ(t.console.foregrounds(3).substr(35, 9), std::string(9, '5'));
}

TEST_F(Layout, BlankFieldWritesAtMostSeventyBlanks) {
    for (int row = 1; row <= 2; ++row) {
        t.console.moveCursor(row, 1, false);
        t.console.write(std::string(80, 'X'));
    }
    blankField(t.game, 1, 5, 99);
    EXPECT_EQ(t.console.row(1), "XXXX" + std::string(70, ' ') + "XXXXXX");
    EXPECT_EQ(t.console.cursorColumn(), 75);
    blankField(t.game, 2, 9, 21);
    EXPECT_EQ(t.console.text(2, 8, 23), "X" + std::string(21, ' ') + "X");
}

}  // namespace
}  // namespace qr
