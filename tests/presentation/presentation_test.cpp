#include "presentation/presentation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screen/charset/cp437.h"
#include "sound/cues.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

// The opening lasts 60 pauses: 10 while the art enters, 30 while it rises
// and 20 under "P R E S E N T A". Then the title and its flush.
constexpr double kOpening = 60 * 0.15;
constexpr double kFlush = 10 * 0.001;

std::vector<std::string> screenRows(const TestConsole& c) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 24; ++r) rows.push_back(c.row(r));
    return rows;
}

std::string doubledNotice(const Game& game) {
    std::string once;
    for (Text line : kNoticeLines) {
        once += game.catalogue[line];
    }
    return cp437ToUtf8(once + once);
}

std::string utf8Substr(const std::string& utf8, std::size_t from, std::size_t count) {
    return cp437ToUtf8(utf8ToCp437(utf8).substr(from, count));
}

// Runs the presentation with a key due long after the title is up, taking
// a look at the screen at every pause of the opening.
struct Opening {
    TestGame t;
    double start = t.console.clock();
    std::vector<std::vector<std::string>> atPause;

    void run(double keyAfter = kOpening + 1.0) {
        t.console.onPause = [this](TestConsole& c) {
            if (atPause.size() < 60)
                atPause.push_back(screenRows(c));
        };
        t.console.typeAt(start + keyAfter, " ");
        runPresentation(t.game);
    }
};

TEST(Presentation, CompanyNameScrollsUpFromRowTwentyFour) {
    Opening o;
    o.run();
    ASSERT_EQ(o.atPause.size(), 60u);
    // Where the art's first row stands at each pause, and how many of its
    // rows have entered by then.
    auto expectArt = [&](std::size_t pause, int top, int entered) {
        const auto& rows = o.atPause[pause];
        const std::string blank(80, ' ');
        int artRows = 0;
        for (int r = 1; r <= 24; ++r) {
            const std::string& seen = rows[static_cast<std::size_t>(r - 1)];
            if (r >= top && r < top + entered) {
                ++artRows;
                EXPECT_EQ(seen.substr(0, 20), std::string(20, ' ')) << "pause " << pause;
                EXPECT_NE(seen.find("▀"), std::string::npos) << "pause " << pause << " row " << r;
                EXPECT_EQ(seen.find("▀"), 20u) << "pause " << pause << " row " << r;
            } else if (pause < 40) {
                EXPECT_EQ(seen, blank) << "pause " << pause << " row " << r;
            }
        }
        EXPECT_EQ(artRows, entered);
    };
    for (int k = 1; k <= 5; ++k) {  // row k written on row 24
        for (int second = 0; second < 2; ++second) {
            expectArt(static_cast<std::size_t>(2 * (k - 1) + second), 25 - k, k);
        }
    }
    for (int i = 1; i <= 15; ++i) {  // i line feeds after the art's five
        for (int second = 0; second < 2; ++second) {
            expectArt(static_cast<std::size_t>(10 + 2 * (i - 1) + second), 19 - i, 5);
        }
    }
    // The art on rows 4 to 8 with the company's words below it.
    const auto& last = o.atPause[40];
    EXPECT_EQ(last[11], std::string(31, ' ') + "Sociedad Anonima" + std::string(33, ' '));
    EXPECT_EQ(last[13], std::string(32, ' ') + "P R E S E N T A" + std::string(33, ' '));
    for (std::size_t pause = 40; pause < 60; ++pause) {
        EXPECT_EQ(o.atPause[pause], last) << "pause " << pause;
    }
    for (int r = 4; r <= 8; ++r) {
        const auto& row = last[static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(utf8ToCp437(row).substr(20, 38).find_first_not_of(cp437("▀ ")), std::string::npos)
            << row;
    }
}

TEST(Presentation, TunesStartWithTheOpeningAndWithTheTitle) {
    Opening o;
    o.run();
    ASSERT_GE(o.t.sound.calls.size(), 2u);
    EXPECT_EQ(o.t.sound.calls[0].macro, kOpeningTune);
    EXPECT_DOUBLE_EQ(o.t.sound.calls[0].time, o.start);
    EXPECT_EQ(o.t.sound.calls[1].macro, kTitleChime);
    EXPECT_NEAR(o.t.sound.calls[1].time, o.start + kOpening, 1e-6);
    EXPECT_EQ(o.t.sound.calls.size(), 2u);
}

// Compares a piece of a row with its text and, where the colour string has
// no '?', the foreground of each cell.
void expectPiece(const TestConsole& c, int row, int column, const std::string& text,
                 const std::string& colours) {
    const int length = static_cast<int>(utf8ToCp437(text).size());
    EXPECT_EQ(c.text(row, column, length), text) << "row " << row << " column " << column;
    const std::string seen =
        c.foregrounds(row).substr(static_cast<std::size_t>(column - 1), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (colours[i] != '?') {
            EXPECT_EQ(seen[i], colours[i]) << "row " << row << " column " << column + int(i)
                                           << ": colours " << seen << ", expected " << colours;
        }
    }
}

std::string times(const std::string& piece, int n) {
    std::string out;
    while (n-- > 0) out += piece;
    return out;
}

TEST(Presentation, TitleScreenWithStaircasesBoxAndPrompt) {
    Opening o;
    o.t.game.catalogue.texts.fill("");  // the presentation loads the texts itself
    o.run();
    const auto& c = o.t.console;
    const std::string rule = times("═", 64);
    struct Piece {
        int row;
        int column;
        std::string text;
        std::string colours;
    };
    const Piece pieces[] = {
        // The top step of each staircase, alone on row 3.
        {3, 1, " ░" + std::string(74, ' ') + "░   ", "?2" + std::string(74, '?') + "2???"},
        // Row 6 crosses the first four steps of each side.
        {6, 1, " ░ ▒▒▓▓████ ", "?2?33445555?"},
        {6, 67, " ████▓▓▒▒ ░  ", "?55554433?2??"},
        // The box covers the steps but for the ends of the third ones.
        {11, 6, "▓╔" + rule + "╗▓", "4" + std::string(66, 'E') + "4"},
        {13, 7, "║     " + cp437ToUtf8(storedTexts()[Text::kTitleRow2]) + "    ║",
         std::string(66, 'E')},
        {16, 7, "╚" + rule + "╝", std::string(66, 'E')},
        // The lowest steps, P = 13, below the box, mirrored about 39|40.
        {21, 1,
         std::string(25, ' ') + times("░", 13) + "  " + times("░", 13) + std::string(27, ' '),
         std::string(25, '?') + std::string(13, '2') + "??" + std::string(13, '2')},
        {22, 1, std::string(80, ' '), ""},
        {5, 33, "PULSE  ESPACIO", std::string(14, 'E')},
        {6, 34, "PARA EMPEZAR", std::string(12, 'E')},
    };
    for (const Piece& piece : pieces) {
        expectPiece(c, piece.row, piece.column, piece.text, piece.colours);
    }
    int row = 12;
    for (Text title : kTitleRows) {
        expectPiece(c, row++, 13, cp437ToUtf8(storedTexts()[title]), std::string(55, 'E'));
    }
}

TEST(Presentation, KeysBeforeTheFlushDoNotEndTheTitle) {
    Opening o;
    o.t.console.typeTextAt(o.start + 1.0, "abc");
    o.t.console.pressAt(o.start + 5.0, kScanF1);
    o.t.console.typeTextAt(o.start + kOpening - 0.1, "xy");
    o.run(kOpening + 2.0);
    EXPECT_GE(o.t.console.clock(), o.start + kOpening + 2.0);
    EXPECT_LT(o.t.console.clock(), o.start + kOpening + 2.0 + 0.16);
    EXPECT_EQ(o.t.console.pendingKeys(), 0u);
}

TEST(Presentation, TickerShowsItsFirstFrameAPauseAfterThePrompt) {
    Opening o;
    // Due just after the flush's tenth poll: it still ends the title, after
    // the first frame.
    o.run(kOpening + kFlush + 0.0005);
    EXPECT_EQ(o.t.console.polls(), 11);
    EXPECT_NEAR(o.t.console.clock(), o.start + kOpening + kFlush + 0.15 + 0.001, 1e-6);
    const std::string notice = doubledNotice(o.t.game);
    expectPiece(o.t.console, 23, 1, utf8Substr(notice, 0, 78) + "  ", std::string(78, '3') + "??");
    EXPECT_FALSE(o.t.console.cursorVisible());
}

TEST(Presentation, TickerMovesOneCharacterAPauseAndRepeatsAfter104) {
    Opening o;
    struct Frame {
        std::string row;
        long pauses;
    };
    std::map<long, Frame> frames;  // by ticker step, from 1
    o.t.console.onPoll = [&](TestConsole& c) {
        const long step = c.polls() - 10;
        if (step >= 1)
            frames[step] = {c.text(23, 1, 80), o.t.console.pauses()};
    };
    o.run(kOpening + 107 * 0.151);
    ASSERT_GE(frames.size(), 106u);
    const std::string notice = doubledNotice(o.t.game);
    for (long step : {1L, 2L, 3L, 50L, 104L, 105L, 106L}) {
        const auto from = static_cast<std::size_t>((step - 1) % 104);
        EXPECT_EQ(frames[step].row, utf8Substr(notice, from, 78) + "  ") << "step " << step;
    }
    EXPECT_EQ(frames[105].row, frames[1].row);
    EXPECT_EQ(frames[105].pauses - frames[1].pauses, 104);
    EXPECT_EQ(o.t.game.catalogue[Text::kWorkLine], utf8ToCp437(notice));
}

}  // namespace
}  // namespace qr
