// The bytes each character of the screen becomes in each character set the
// locale may name, with and without a line-drawing set.

#include "screen/platform/glyph_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "screen/charset/cp437.h"

namespace qr {
namespace {

// xterm's line-drawing map (no board of squares), turned on with SO and off
// with SI as tmux's description has it.
const char* const kAcsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
// tmux's and the Linux console's, with the solid block and the board.
const char* const kFullAcsc = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
const std::string kOn = "\x0E";
const std::string kOff = "\x0F";

std::string encoded(GlyphEncoder& encoder, std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        encoder.append(out, c);
    }
    return out;
}

std::string visible(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b == 0x0E) {
            out += "<on>";
        } else if (b == 0x0F) {
            out += "<off>";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", b);
            out += hex;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

TEST(GlyphEncoder, TheCodesetNamedAsTheLocaleNamesIt) {
    EXPECT_EQ(codesetNamed("UTF-8"), Codeset::kUtf8);
    EXPECT_EQ(codesetNamed("utf8"), Codeset::kUtf8);
    EXPECT_EQ(codesetNamed("ISO-8859-1"), Codeset::kLatin1);
    EXPECT_EQ(codesetNamed("ISO-8859-15"), Codeset::kLatin9);
    EXPECT_EQ(codesetNamed("ANSI_X3.4-1968"), Codeset::kAscii);
    EXPECT_EQ(codesetNamed(""), Codeset::kAscii);
}

TEST(GlyphEncoder, EachCharacterSetWithAndWithoutALineDrawingSet) {
    struct Case {
        const char* what;
        Codeset codeset;
        bool lineDrawing;
        std::u32string text;
        std::string bytes;
        const char* acsc = kAcsc;
    };
    const Case cases[] = {
        {"a set with the solid block and the board: all three kinds", Codeset::kLatin1, true,
         U"▀█░▒▓", kOn + "00ha0", kFullAcsc},
        {"UTF-8 as it is", Codeset::kUtf8, true, U"╔Ñ", "\xE2\x95\x94\xC3\x91"},
        {"Latin-1: its own bytes for the Spanish signs", Codeset::kLatin1, true, U"Ñ¿¡ñ",
         "\xD1\xBF\xA1\xF1"},
        {"Latin-1: double lines drawn single, in the line-drawing set", Codeset::kLatin1, true,
         U"╔═╗║╚╝", kOn + "lqkxmj"},
        {"Latin-1: out of the set for a letter, into it for a line", Codeset::kLatin1, true, U"─A│",
         kOn + "q" + kOff + "A" + kOn + "x"},
        {"Latin-1: the half blocks as the full block, shades as the checker board",
         Codeset::kLatin1, true, U"▀▄█░▒▓", kOn + "aaaaaa"},
        {"Latin-1: tees and crossings", Codeset::kLatin1, true, U"╠╣╦╩╬┼", kOn + "tuwvnn"},
        {"Latin-1 without a line-drawing set: ASCII lines", Codeset::kLatin1, false, U"╔═╗║█░",
         "+-+|#:"},
        {"Latin-1: what it lacks as the nearest ASCII", Codeset::kLatin1, false, U"Γπ≥☺", "Gp>@"},
        {"Latin-9: one half and one quarter are no longer there", Codeset::kLatin9, false, U"½¼Ñ",
         "??\xD1"},
        {"ASCII: the nearest letters and signs", Codeset::kAscii, false, U"Ññáé¿¡ü", "Nnae?!u"},
        {"ASCII: lines from the line-drawing set all the same", Codeset::kAscii, true, U"N═",
         "N" + kOn + "q"},
    };
    for (const Case& c : cases) {
        GlyphEncoder encoder = c.lineDrawing ? GlyphEncoder(c.codeset, c.acsc, kOn, kOff)
                                             : GlyphEncoder(c.codeset, "", "", "");
        std::string settle;
        encoder.append(settle, U'x');  // a known state: the set off
        std::string out;
        for (char32_t ch : c.text) {
            const int cost = encoder.cost(ch);
            const std::size_t before = out.size();
            encoder.append(out, ch);
            EXPECT_EQ(static_cast<int>(out.size() - before), cost) << c.what;
        }
        EXPECT_EQ(visible(out), visible(c.bytes)) << c.what;
    }
}

// Whatever the game draws (every code page 437 character), outside UTF-8 a
// cell is one printable byte, the set's switches aside, and never a byte
// from 0x80 to 0x9F.
TEST(GlyphEncoder, OutsideUtf8EveryCellIsOneByteAndNoneIsAC1Control) {
    for (const Codeset codeset : {Codeset::kLatin1, Codeset::kLatin9, Codeset::kAscii}) {
        for (const bool lineDrawing : {false, true}) {
            GlyphEncoder encoder = lineDrawing ? GlyphEncoder(codeset, kAcsc, kOn, kOff)
                                               : GlyphEncoder(codeset, "", "", "");
            for (int code = 1; code < 256; ++code) {
                std::string out;
                encoder.append(out, cp437ToUnicode(static_cast<std::uint8_t>(code)));
                int printable = 0;
                for (unsigned char b : out) {
                    EXPECT_FALSE(b >= 0x80 && b <= 0x9F) << "code " << code;
                    EXPECT_TRUE(b >= 0x20 || b == 0x0E || b == 0x0F) << "code " << code;
                    EXPECT_NE(b, 0x7F) << "code " << code;
                    EXPECT_FALSE(codeset == Codeset::kAscii && b >= 0x80) << "code " << code;
                    printable += b >= 0x20;
                }
                EXPECT_EQ(printable, 1) << "code " << code << ": " << visible(out);
            }
        }
    }
}

// A terminal description may map the line-drawing set to any byte (the PC
// ANSI ones use the code page's own, 0xB3 for the vertical line), and a
// planted or broken one to controls: those entries are not used, and the
// character falls back to its ASCII line.
TEST(GlyphEncoder, ALineDrawingSetMappedToControlsFallsBackToAsciiForThem) {
    // q to C1 0x9A, x to 0xB3, l to DEL, k to C1 0x80, j to 0x9F, m to 0xA0,
    // t to ESC, u to a blank.
    const std::string acsc =
        std::string("q\x9A") + "x\xB3" + "l\x7F" + "k\x80" + "j\x9F" + "m\xA0" + "t\x1B" + "u ";
    struct Case {
        std::u32string text;
        std::string bytes;
    };
    const Case cases[] = {
        {U"─", "-"}, {U"│", kOn + "\xB3"}, {U"┌", "+"}, {U"┐", "+"},
        {U"┘", "+"}, {U"└", kOn + "\xA0"}, {U"├", "+"}, {U"┤", kOn + " "},
    };
    for (const Codeset codeset : {Codeset::kLatin1, Codeset::kLatin9}) {
        for (const Case& c : cases) {
            GlyphEncoder encoder(codeset, acsc, kOn, kOff);
            std::string settle;
            encoder.append(settle, U'x');  // a known state: the set off
            EXPECT_EQ(visible(encoded(encoder, c.text)), visible(c.bytes))
                << "character " << static_cast<unsigned>(c.text[0]);
        }
    }
    for (const Codeset codeset : {Codeset::kLatin1, Codeset::kLatin9, Codeset::kAscii}) {
        // Whatever the game draws: no control byte but the set's switches.
        GlyphEncoder encoder(codeset, acsc, kOn, kOff);
        for (int code = 1; code < 256; ++code) {
            std::string out;
            encoder.append(out, cp437ToUnicode(static_cast<std::uint8_t>(code)));
            for (unsigned char b : out) {
                EXPECT_FALSE(b >= 0x80 && b <= 0x9F) << "code " << code << ": " << visible(out);
                EXPECT_TRUE(b >= 0x20 || b == 0x0E || b == 0x0F) << "code " << code;
                EXPECT_NE(b, 0x7F) << "code " << code;
            }
        }
    }
}

TEST(GlyphEncoder, AfterAResetAPlainCharacterTurnsTheSetOffToBeSure) {
    GlyphEncoder encoder(Codeset::kLatin1, kAcsc, kOn, kOff);
    EXPECT_EQ(visible(encoded(encoder, U"═")), "<on>q");
    EXPECT_EQ(encoder.leave(), kOff);
    encoder.forget();
    EXPECT_EQ(visible(encoded(encoder, U"A")), "<off>A");
    EXPECT_EQ(encoder.leave(), "") << "off for sure";
    GlyphEncoder utf8;
    EXPECT_TRUE(utf8.fullPicture());
    EXPECT_EQ(utf8.leave(), "");
}

}  // namespace
}  // namespace qr
