#include <gtest/gtest.h>

#include "screen/cp437.h"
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

}  // namespace
}  // namespace qr
