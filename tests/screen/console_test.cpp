#include <gtest/gtest.h>

#include <stdexcept>

#include "screen/charset/cp437.h"
#include "screen/test_console.h"

namespace qr {
namespace {

TEST(Console, LineFeedOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
    TestConsole console;
    for (int row = 1; row <= 25; ++row) {
        console.moveCursor(row, 1, false);
        console.write(std::string(1, static_cast<char>('A' + row - 1)));
    }
    console.moveCursor(24, 5, false);
    console.write("x", true);
    EXPECT_EQ(console.text(1, 1, 1), "B");
    EXPECT_EQ(console.text(23, 1, 5), "X   x");
    EXPECT_EQ(console.row(24), std::string(80, ' '));
    EXPECT_EQ(console.text(25, 1, 1), "Y");
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST(Console, LineFeedElsewhereMovesToTheNextRowStart) {
    TestConsole console;
    console.moveCursor(3, 10, false);
    console.write("ab", true);
    EXPECT_EQ(console.cursorRow(), 4);
    EXPECT_EQ(console.cursorColumn(), 1);
    EXPECT_EQ(console.text(3, 10, 2), "ab");
}

TEST(Console, WritesCarryTheColoursInEffectBlinkingIncluded) {
    TestConsole console;
    console.setColours(30, kBlack);
    console.moveCursor(1, 1, false);
    console.write("Y");
    console.setColours(kBlack, kLightGrey);
    console.write("g");
    console.setColours(kYellow);  // background left unchanged
    console.write("h");
    EXPECT_EQ(console.foregrounds(1).substr(0, 3), "u0E");
    EXPECT_EQ(console.backgrounds(1).substr(0, 3), "077");
}

TEST(Console, ClearScreenBlanksInTheCurrentBackground) {
    TestConsole console;
    console.write("junk");
    console.setColours(kYellow, kBlue);
    console.clearScreen();
    EXPECT_EQ(console.row(1), std::string(80, ' '));
    EXPECT_EQ(console.backgrounds(25), std::string(80, '1'));
}

TEST(Console, OnlyRealChangesCount) {
    // The poll loops redraw the countdown and move the cursor back on every
    // pass; the display must be able to tell that nothing changed.
    TestConsole console;
    console.moveCursor(10, 55, false);
    console.write("20.0");
    const auto cells = console.cellChangeCount();
    const auto all = console.changeCount();
    console.moveCursor(10, 55, false);
    console.write("20.0");
    console.moveCursor(10, 59, false);
    EXPECT_EQ(console.cellChangeCount(), cells);
    EXPECT_EQ(console.changeCount(), all + 2);  // the cursor moved, then moved back
    console.moveCursor(10, 55, false);
    console.write("19.9");
    EXPECT_EQ(console.cellChangeCount(), cells + 3);  // three of the four cells differ
    console.setColours(kRed);
    console.moveCursor(10, 55, false);
    console.write("1");  // same character, new colour
    EXPECT_EQ(console.cellChangeCount(), cells + 4);
}

TEST(TestConsoleKeys, PollReturnsNothingOneCharacterOrAnExtendedCodeOnce) {
    TestConsole console;
    EXPECT_EQ(console.pollKey(), "");
    console.typeNow("a");
    console.pressAt(console.clock(), kScanF1);
    EXPECT_EQ(console.pollKey(), "a");
    EXPECT_EQ(console.pollKey(), std::string("\0\x3B", 2));
    EXPECT_EQ(console.pollKey(), "");
}

TEST(TestConsoleKeys, KeysWaitForTheirVirtualTime) {
    TestConsole console(100.0);
    console.typeAt(100.5, "z");
    int polls = 0;
    while (console.pollKey().empty()) {
        ++polls;
    }
    EXPECT_GE(console.clock(), 100.5);
    EXPECT_NEAR(polls, 500, 2);
}

TEST(TestConsoleWaits, AWaitEndsAtTheFirstKeyDueOrAtItsTime) {
    struct Case {
        const char* what;
        double keyAt;  // after the start; negative for none
        double until;  // after the start
        double endsAt;
    };
    const Case cases[] = {
        {"a key before the time", 2.0, 5.0, 2.0},
        {"the time before the key", 7.0, 5.0, 5.0},
        {"a key with no time set", 30.0, kNoDeadline, 30.0},
        {"a key already waiting", 0.0, kNoDeadline, 0.0},
        {"the time already past", -1, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        TestConsole console(100.0);
        if (c.keyAt >= 0) {
            console.typeAt(100.0 + c.keyAt, "k");
        }
        console.awaitKey(100.0 + c.until);
        EXPECT_DOUBLE_EQ(console.clock(), 100.0 + c.endsAt) << c.what;
        EXPECT_EQ(console.polls(), 0) << c.what << ": waiting is not polling";
        EXPECT_EQ(console.pollKey(), c.keyAt >= 0 && c.keyAt <= c.until ? "k" : "") << c.what;
    }
    TestConsole forever;
    EXPECT_THROW(forever.awaitKey(kNoDeadline), std::logic_error)
        << "a wait nobody ends must fail the test, not hang it";
}

TEST(TestConsoleWaits, WhileHeldTheClockStandsStillAndKeysArriveAfterwards) {
    TestConsole console(100.0);
    console.holdAt(102.0, 5.0);
    console.typeAt(104.0, "k");  // typed while held
    console.sleepUntil(103.0);
    EXPECT_DOUBLE_EQ(console.clock(), 103.0);
    EXPECT_DOUBLE_EQ(console.wall(), 108.0) << "the hold passed on the way";
    console.awaitKey(kNoDeadline);
    EXPECT_DOUBLE_EQ(console.clock(), 103.0) << "the key came when the hold ended";
    EXPECT_EQ(console.pollKey(), "k");
}

TEST(Cp437, RoundTripsEveryPrintableCode) {
    for (int code = 1; code < 256; ++code) {
        std::string one(1, static_cast<char>(code));
        if (code < 32 || code == 127) {
            // Control codes show as PC glyphs and come back as the same byte.
            EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
            continue;
        }
        EXPECT_EQ(utf8ToCp437(cp437ToUtf8(one)), one) << code;
    }
    EXPECT_EQ(cp437ToUtf8(std::string{'\x01', '\x02', '\xA5', '\xDB'}), "☺☻Ñ█");
    EXPECT_EQ(utf8ToCp437("é\xff"), "\x82?");
}

TEST(Utf8, ReadsWellFormedCharactersAndMeasuresWhatIsNot) {
    struct Case {
        const char* bytes;
        Utf8Char::Status status;
        char32_t character;
        std::size_t length;
    };
    const Case cases[] = {
        {"A", Utf8Char::kCharacter, U'A', 1},
        {"\xC3\x91", Utf8Char::kCharacter, U'\u00D1', 2},       // Ñ
        {"\xE2\x96\x88!", Utf8Char::kCharacter, U'\u2588', 3},  // █, then more
        {"\xF0\x9F\x98\x80", Utf8Char::kCharacter, U'\U0001F600', 4},
        {"\xC0\x80", Utf8Char::kInvalid, 0, 1},          // an overlong NUL
        {"\xE0\x80\xAF", Utf8Char::kInvalid, 0, 1},      // an overlong slash
        {"\xED\xA0\x80", Utf8Char::kInvalid, 0, 1},      // a surrogate
        {"\xF4\x90\x80\x80", Utf8Char::kInvalid, 0, 1},  // past U+10FFFF
        {"\xF5\x80", Utf8Char::kInvalid, 0, 1},
        {"\x80"
         "A",
         Utf8Char::kInvalid, 0, 1},  // a continuation with nothing before it
        {"\xE2\x96"
         "A",
         Utf8Char::kInvalid, 0, 2},  // broken by the A, which is not taken
        {"\xE2\x96", Utf8Char::kTruncated, 0, 2},
        {"\xF0\x9F", Utf8Char::kTruncated, 0, 2},
    };
    for (const Case& c : cases) {
        const Utf8Char read = readUtf8(c.bytes);
        EXPECT_EQ(read.status, c.status) << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(read.length, c.length) << testing::PrintToString(std::string(c.bytes));
        if (c.status == Utf8Char::kCharacter) {
            EXPECT_EQ(read.character, c.character) << testing::PrintToString(std::string(c.bytes));
        }
    }
}

TEST(Utf8, TextsForTheScreenGetOneQuestionMarkForEachStretchThatIsNotUtf8) {
    EXPECT_EQ(utf8ToCp437("A\xE2\x96"
                          "B"),
              "A?B");
    EXPECT_EQ(utf8ToCp437("\xC0\x80Z"), "??Z");  // an overlong form is no character
    EXPECT_EQ(utf8ToCp437("\xED\xA0\x80"), "???");
    EXPECT_EQ(utf8ToCp437("ñ\xF0\x9F"), "\xA4?");  // cut short at the end
}

}  // namespace
}  // namespace qr
