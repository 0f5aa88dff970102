#include "flow/end_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/layout.h"
#include "screen/console.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

std::string padded(const std::string& text, int width) {
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

TEST(EndMenu, ShowsTheFourChoicesInTheirColours) {
    TestGame t;
    t.console.pressAt(t.console.clock() + 1.0, kScanF1);
    EXPECT_EQ(showEndMenu(t.game), extendedKey(kScanF1));
    struct Line {
        int row;
        int column;
        std::string text;
        char colour;
    };
    const Line lines[] = {
        {8, 28, "F1 - TABLA DE RESULTADOS", 'E'},
        {12, 33, "OTRA MENTALIZA:", '4'},
        {14, 28, "F3 - MISMOS PARTICIPANTES", '3'},
        {16, 28, "F5 - OTROS PARTICIPANTES", '3'},
        {19, 28, "F7 - TERMINAR", '2'},
    };
    for (const Line& line : lines) {
        const int length = static_cast<int>(line.text.size());
        EXPECT_EQ(t.console.text(line.row, 7, 66),
                  std::string(static_cast<std::size_t>(line.column - 7), ' ') +
                      padded(line.text, 66 - (line.column - 7)))
            << "row " << line.row;
        EXPECT_EQ(t.console.foregrounds(line.row).substr(static_cast<std::size_t>(line.column - 1),
                                                         static_cast<std::size_t>(length)),
                  std::string(static_cast<std::size_t>(length), line.colour))
            << "row " << line.row;
    }
    EXPECT_EQ(t.console.text(2, 6, 2), "╔╝");  // the standard frame
    EXPECT_EQ(t.console.text(2, 13, 55),
              cp437ToUtf8(t.game.catalogue[Text::kTitleRow1]));  // and title
    EXPECT_EQ(t.console.foreground(), kGreen);
}

TEST(EndMenu, OnlyAnExtendedKeyEndsIt) {
    const std::string ending[] = {extendedKey(kScanF1), extendedKey(kScanF2), extendedKey(kScanF3),
                                  extendedKey(kScanF5), extendedKey(kScanF7), extendedKey(kScanUp)};
    for (const std::string& key : ending) {
        TestGame t;
        const double start = t.console.clock();
        t.console.typeTextAt(start + 1.0, "a7\r\x1b ");
        t.console.typeAt(start + 1.5, key);
        t.console.typeTextAt(start + 1.5, "b");
        // Every change to the cells or the cursor counts; none may follow the
        // drawing of the menu.
        std::uint64_t drawn = 0;
        t.console.onPoll = [&](TestConsole& c) {
            if (c.clock() < start + 0.5)
                drawn = c.changeCount();
        };
        EXPECT_EQ(showEndMenu(t.game), key);
        EXPECT_EQ(t.console.changeCount(), drawn) << "the menu drew in answer to an ignored key";
        EXPECT_EQ(t.console.pendingKeys(), 1u);  // the key after it is left alone
    }
}

TEST(EndMenu, KeysBeforeTheFlushAreDroppedAndTheFirstAfterItIsTaken) {
    TestGame t;
    const double start = t.console.clock();
    t.console.typeNow(extendedKey(kScanF7));  // still pending from the table
    t.console.typeNow(extendedKey(kScanF1));
    // The flush polls ten times, 1 ms apart; this key arrives just after.
    t.console.pressAt(start + 0.0105, kScanF5);
    t.console.pressAt(start + 0.0105, kScanF3);
    EXPECT_EQ(showEndMenu(t.game), extendedKey(kScanF5));
}

// Columns 8 to 71 of a row, inside the frame on every row.
std::string inner(const TestConsole& c, int row) {
    return c.text(row, 8, 64);
}

// A text at a column within columns 8 to 71.
std::string placed(const std::string& text, int column) {
    const std::size_t lead = static_cast<std::size_t>(column - 8);
    return std::string(lead, ' ') + text + std::string(64 - lead - text.size(), ' ');
}
std::string centred(const std::string& text) {
    return placed(text, centringColumn(static_cast<int>(text.size())));
}

const std::string kBoxTop = std::string(23, ' ') + "┌────────────────┐" + std::string(23, ' ');
const std::string kBoxMiddle = std::string(23, ' ') + "│                │" + std::string(23, ' ');
const std::string kBoxBottom = std::string(23, ' ') + "└────────────────┘" + std::string(23, ' ');

// The farewell, answered by keys due at the given times after its start.
struct Farewell {
    TestGame t;
    double start = t.console.clock();
    // Rows 1-24 (columns 8-71) at the first poll after the flush and after
    // each run of pauses: the question as it is asked, and asked again.
    std::vector<std::vector<std::string>> asked;
    // Row 22 (columns 8-71) and its colours (columns 28-51) at each pause.
    std::vector<std::string> refusalRows, refusalColours;

    void at(double after, const std::string& key) { t.console.typeAt(start + after, key); }
    void run() {
        int seenPauses = -1;
        t.console.onPoll = [this, seenPauses](TestConsole& c) mutable {
            if (c.polls() > 10 && t.console.pauses() != seenPauses) {
                seenPauses = t.console.pauses();
                asked.emplace_back();
                for (int r = 1; r <= 24; ++r) asked.back().push_back(inner(c, r));
            }
        };
        t.console.onPause = [this](TestConsole& c) {
            refusalRows.push_back(inner(c, 22));
            refusalColours.push_back(c.foregrounds(22).substr(27, 24));
        };
        runFarewell(t.game);
    }
    const std::string& askedRow(std::size_t showing, int row) const {
        return asked.at(showing).at(static_cast<std::size_t>(row - 1));
    }
    void expectQuestion(std::size_t showing) const {
        ASSERT_GT(asked.size(), showing);
        EXPECT_EQ(askedRow(showing, 17), centred("AH, UNA PREGUNTA MAS:"));
        EXPECT_EQ(askedRow(showing, 19), centred("SE DIVIRTIERON? APRENDIERON? (S-N)"));
        EXPECT_EQ(askedRow(showing, 21), kBoxTop) << "showing " << showing;
        EXPECT_EQ(askedRow(showing, 22), kBoxMiddle) << "showing " << showing;
        EXPECT_EQ(askedRow(showing, 23), kBoxBottom) << "showing " << showing;
    }
};

TEST(Farewell, AsksItsLastQuestionUnderTheClosingLinesAndIgnoresOtherKeys) {
    Farewell f;
    for (const std::string& key : {std::string("y"), std::string("\r"), std::string(" "),
                                   std::string("\x1b"), extendedKey(kScanF1)}) {
        f.at(1.0, key);
    }
    f.at(2.0, "s");
    f.at(3.0, "x");
    f.run();
    EXPECT_GE(f.t.console.clock(), f.start + 3.0) << "an ignored key answered the question";
    EXPECT_EQ(f.t.console.pendingKeys(), 0u);
    EXPECT_EQ(f.t.sound.countBeeps(), 0u);
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.askedRow(0, 7), centred("NO TIENE 'THE END' NI FIN."));
    EXPECT_EQ(f.askedRow(0, 9), centred("PORQUE ESTA U OTRAS VERSIONES"));
    EXPECT_EQ(f.askedRow(0, 11), centred("LOS ESTARAN ESPERANDO."));
    f.expectQuestion(0);
}

TEST(Farewell, ANoIsRefusedTenTimesWithTheBoxGoneThenAskedAgain) {
    Farewell f;
    f.at(1.0, "n");
    f.at(10.0, "s");
    f.at(11.0, "x");
    f.run();
    const auto beeps = f.t.sound.beepTimes();
    ASSERT_EQ(beeps.size(), 10u);
    EXPECT_NEAR(beeps[0], f.start + 1.0, 0.002);
    for (std::size_t i = 1; i < beeps.size(); ++i) {
        EXPECT_NEAR(beeps[i] - beeps[i - 1], 0.3, 1e-9);
    }
    // Each refusal stands for two pauses in red on row 22, the box gone.
    ASSERT_EQ(f.refusalRows.size(), 20u);
    for (std::size_t i = 0; i < f.refusalRows.size(); ++i) {
        EXPECT_EQ(f.refusalRows[i], centred("RESPUESTA NO COMPUTABLE!")) << "pause " << i;
        EXPECT_EQ(f.refusalColours[i], std::string(24, '4')) << "pause " << i;
    }
    // The question again with a new box; the last refusal blanked.
    ASSERT_EQ(f.asked.size(), 2u);
    f.expectQuestion(1);
}

TEST(Farewell, TwoQuickNoesRefuseTwice) {
    Farewell f;
    f.at(1.0, "n");
    f.at(1.1, "N");  // typed during the first refusal: no flush throws it away
    f.at(10.0, "S");
    f.at(11.0, "x");
    f.run();
    const auto beeps = f.t.sound.beepTimes();
    ASSERT_EQ(beeps.size(), 20u);
    EXPECT_NEAR(beeps[10] - beeps[0], 3.0, 0.01);
    EXPECT_EQ(f.asked.size(), 3u);
}

TEST(Farewell, ThanksAndEndsOnAnyKeyAfterItsFlush) {
    const std::string lastKeys[] = {"q", extendedKey(kScanF9)};
    for (const std::string& last : lastKeys) {
        Farewell f;
        f.at(1.0, "s");
        f.at(1.0, "x");  // typed with the yes: thrown away by the flush
        f.at(4.0, last);
        f.run();
        EXPECT_GE(f.t.console.clock(), f.start + 4.0);
        EXPECT_EQ(f.t.console.pendingKeys(), 0u);
        const auto& c = f.t.console;
        const std::string thanks = "GRACIAS, POR HABER COMPARTIDO CONMIGO UN MOMENTO ENCANTADOR.";
        EXPECT_EQ(inner(c, 17), std::string(64, ' '));
        EXPECT_EQ(c.text(19, 8, 64), placed(thanks, 9)) << c.dump();
        EXPECT_EQ(c.foregrounds(19).substr(8, 60), std::string(60, '5'));
        EXPECT_EQ(inner(c, 21), placed("MENTALIZA", 55));
        EXPECT_EQ(c.foregrounds(21).substr(54, 9), std::string(9, '9'));
        EXPECT_EQ(inner(c, 22), std::string(64, ' '));
        EXPECT_EQ(inner(c, 23), std::string(64, ' '));
        EXPECT_EQ(c.text(23, 6, 2) + c.text(23, 72, 2), "╚╗╔╝");  // the frame stays
        EXPECT_EQ(inner(c, 7), centred("NO TIENE 'THE END' NI FIN."));
        EXPECT_EQ(c.foreground(), kLightGrey);
        EXPECT_FALSE(c.cursorVisible());
    }
}

}  // namespace
}  // namespace qr
