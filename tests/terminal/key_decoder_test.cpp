#include "screen/platform/key_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screen/console.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace qr {
namespace {

TerminalKey ch(std::uint8_t byte) {
    return {false, byte};
}
TerminalKey code(int keyCode) {
    return {true, static_cast<std::uint32_t>(keyCode)};
}
std::string one(int c) {
    return std::string(1, static_cast<char>(c));
}
// The bytes as the terminal sends them (UTF-8 for anything beyond ASCII).
std::vector<TerminalKey> text(std::string_view bytes) {
    std::vector<TerminalKey> out;
    for (char c : bytes) {
        out.push_back(ch(static_cast<std::uint8_t>(c)));
    }
    return out;
}
std::vector<TerminalKey> operator+(std::vector<TerminalKey> a, const std::vector<TerminalKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Readable form of key results for failure messages: "A", "<8>", "F:59".
std::string show(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) {
        if (isExtendedKey(key)) {
            out += "[0," + std::to_string(static_cast<unsigned char>(key[1])) + "]";
        } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 33 &&
                   static_cast<unsigned char>(key[0]) < 127) {
            out += "[" + key + "]";
        } else {
            out += "[" + std::to_string(static_cast<unsigned char>(key[0])) + "]";
        }
    }
    return out;
}

std::vector<std::string> decode(const std::vector<TerminalKey>& events, int eraseByte = 127) {
    KeyDecoder decoder(eraseByte);
    std::vector<std::string> keys;
    for (const TerminalKey& event : events) {
        decoder.feed(event);
    }
    decoder.idle();
    while (decoder.hasKey()) {
        keys.push_back(decoder.takeKey());
    }
    return keys;
}

struct Case {
    const char* what;
    std::vector<TerminalKey> events;
    int eraseByte;
    std::vector<std::string> expected;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(show(decode(c.events, c.eraseByte)), show(c.expected)) << c.what;
    }
}

TEST(KeyDecoder, BackspaceAndEnterWhicheverBytesTheTerminalSends) {
    expectCases({
        {"erase byte 127 is Backspace", {ch(127)}, 127, {one(8)}},
        {"byte 8 beside erase 127 is Ctrl+Backspace", {ch(8)}, 127, {one(127)}},
        {"erase byte 8 is Backspace", {ch(8)}, 8, {one(8)}},
        {"byte 127 beside erase 8 is Ctrl+Backspace", {ch(127)}, 8, {one(127)}},
        {"curses' Backspace key", {code(KEY_BACKSPACE)}, 127, {one(8)}},
        {"curses' Backspace key with erase 8", {code(KEY_BACKSPACE)}, 8, {one(8)}},
        {"an unusual erase byte counts as 127", {ch(127), ch(8)}, 21, {one(8), one(127)}},
        {"carriage return", {ch('\r')}, 127, {one(13)}},
        {"line feed", {ch('\n')}, 127, {one(13)}},
        {"keypad Enter", {code(KEY_ENTER)}, 127, {one(13)}},
    });
}

TEST(KeyDecoder, FunctionKeysPlainAndWithShiftCtrlAlt) {
    expectCases({
        {"F1", {code(KEY_F(1))}, 127, {extendedKey(kScanF1)}},
        {"F7", {code(KEY_F(7))}, 127, {extendedKey(kScanF7)}},
        {"F10", {code(KEY_F(10))}, 127, {extendedKey(kScanF10)}},
        {"F11 and F12",
         {code(KEY_F(11)), code(KEY_F(12))},
         127,
         {extendedKey(kScanF11), extendedKey(kScanF12)}},
        {"Shift+F1 (curses F13)", {code(KEY_F(13))}, 127, {extendedKey(kScanF1)}},
        {"Ctrl+F5 (curses F29)", {code(KEY_F(29))}, 127, {extendedKey(kScanF5)}},
        {"Ctrl+Shift+F10 (curses F46)", {code(KEY_F(46))}, 127, {extendedKey(kScanF10)}},
        {"Alt+F3 (curses F51)", {code(KEY_F(51))}, 127, {extendedKey(kScanF3)}},
        {"Alt+Shift+F3 (curses F63)", {code(KEY_F(63))}, 127, {extendedKey(kScanF3)}},
        {"Escape then a key code is Alt with that key",
         {ch(27), code(KEY_F(7))},
         127,
         {extendedKey(kScanF7)}},
        {"beyond the modified F-keys: nothing", {code(KEY_F(64))}, 127, {}},
    });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
    expectCases({
        {"arrows",
         {code(KEY_UP), code(KEY_DOWN), code(KEY_LEFT), code(KEY_RIGHT)},
         127,
         {extendedKey(kScanUp), extendedKey(kScanDown), extendedKey(kScanLeft),
          extendedKey(kScanRight)}},
        {"Home End PgUp PgDn",
         {code(KEY_HOME), code(KEY_END), code(KEY_PPAGE), code(KEY_NPAGE)},
         127,
         {extendedKey(kScanHome), extendedKey(kScanEnd), extendedKey(kScanPageUp),
          extendedKey(kScanPageDown)}},
        {"Insert Delete",
         {code(KEY_IC), code(KEY_DC)},
         127,
         {extendedKey(kScanInsert), extendedKey(kScanDelete)}},
        {"keypad corners",
         {code(KEY_A1), code(KEY_C3)},
         127,
         {extendedKey(kScanHome), extendedKey(kScanPageDown)}},
        {"shifted arrows as plain",
         {code(KEY_SLEFT), code(KEY_SR)},
         127,
         {extendedKey(kScanLeft), extendedKey(kScanUp)}},
        {"resize and mouse are no keys", {code(KEY_RESIZE), code(KEY_MOUSE)}, 127, {}},
    });
}

TEST(KeyDecoder, TypedCharactersAsCodePage437) {
    expectCases({
        {"ASCII as itself",
         text("Az0 [~"),
         127,
         {one('A'), one('z'), one('0'), one(' '), one('['), one('~')}},
        {"small n with tilde", text("ñ"), 127, {one(164)}},
        {"capital N with tilde", text("Ñ"), 127, {one(165)}},
        {"block and box drawing", text("█╔"), 127, {one(219), one(201)}},
        {"accented vowels; the capitals code page 437 lacks come small",
         text("áéíóúüÁÉÍÓÚÜ"),
         127,
         {one(160), one(130), one(161), one(162), one(163), one(129), one(160), one(144), one(161),
          one(162), one(163), one(154)}},
        {"no code page 437 form: dropped", text("€中😀X"), 127, {one('X')}},
        {"C1 control dropped", text("\xC2\x85"), 127, {}},
        {"Ctrl+Space dropped", {ch(0)}, 127, {}},
        {"control characters as themselves", {ch(1), ch(9)}, 127, {one(1), one(9)}},
    });
}

// Outside UTF-8 the decoder reads the locale's own bytes, as the screen is
// written in them.
TEST(KeyDecoder, TypedBytesInTheLocalesCharacterSet) {
    struct CodesetCase {
        const char* what;
        Codeset codeset;
        std::string bytes;
        std::vector<std::string> expected;
    };
    const CodesetCase cases[] = {
        {"Latin-1: n and N with tilde, inverted question mark",
         Codeset::kLatin1,
         "\xF1\xD1\xBF",
         {one(164), one(165), one(168)}},
        {"Latin-1: accented capitals come small",
         Codeset::kLatin1,
         "\xC1\xC9",
         {one(160), one(144)}},
        {"Latin-1: C1 bytes dropped alone",
         Codeset::kLatin1,
         "a\x85\x9A"
         "b",
         {one('a'), one('b')}},
        {"Latin-1: UTF-8 is two Latin-1 characters (A tilde, none, and plus-minus)",
         Codeset::kLatin1,
         "\xC3\xB1",
         {one(241)}},
        {"Latin-1: keys and sequences as ever",
         Codeset::kLatin1,
         "\r\x7F\033"
         "Ox",
         {one(13), one(8)}},
        {"Latin-9: n with tilde where Latin-1 has it", Codeset::kLatin9, "\xF1", {one(164)}},
        {"Latin-9: the euro and oe where Latin-1 has other signs, no keys",
         Codeset::kLatin9,
         "\xA4\xBDz",
         {one('z')}},
        {"Latin-1: the same bytes as the signs",
         Codeset::kLatin1,
         "\xBD\xBC",
         {one(171), one(172)}},
        {"ASCII: every byte above 0x7F dropped", Codeset::kAscii, "\xC3\xB1n\xF1", {one('n')}},
    };
    for (const CodesetCase& c : cases) {
        KeyDecoder decoder(127, c.codeset);
        for (char b : c.bytes) {
            decoder.feed(ch(static_cast<std::uint8_t>(b)));
        }
        decoder.idle();
        std::vector<std::string> keys;
        while (decoder.hasKey()) {
            keys.push_back(decoder.takeKey());
        }
        EXPECT_EQ(show(keys), show(c.expected)) << c.what;
    }
}

TEST(KeyDecoder, AByteThatIsNotUtf8IsDroppedAloneAndEveryKeyAfterItKept) {
    expectCases({
        {"a Latin-1 n with tilde between two letters, then Enter",
         text("A\xF1"
              "B\r"),
         127,
         {one('A'), one('B'), one(13)}},
        {"a Latin-1 word", text("ni\xF1o"), 127, {one('n'), one('i'), one('o')}},
        {"a continuation byte with nothing to continue",
         text("\x80\xBF"
              "A"),
         127,
         {one('A')}},
        {"bytes that never start a character",
         text("\xC0\xC1\xF5\xFF"
              "A"),
         127,
         {one('A')}},
        {"a lead byte before another character", text("\xC3ñ"), 127, {one(164)}},
        {"a character cut short",
         text("\xE2\x96"
              "A\r"),
         127,
         {one('A'), one(13)}},
        {"an overlong slash",
         text("\xC0\xAF"
              "A"),
         127,
         {one('A')}},
        {"an overlong three-byte form",
         text("\xE0\x80\xAF"
              "A"),
         127,
         {one('A')}},
        {"a surrogate",
         text("\xED\xA0\x80"
              "A"),
         127,
         {one('A')}},
        {"beyond U+10FFFF",
         text("\xF4\x90\x80\x80"
              "A"),
         127,
         {one('A')}},
        {"Escape and Enter right after a broken character",
         text("\xE2\x96\x1B[A\xC3\r"),
         127,
         {one(13)}},
        {"a key code in the middle of a character",
         text("\xC3") + std::vector<TerminalKey>{code(KEY_F(1))} +
             text("\xB1"
                  "a"),
         127,
         {extendedKey(kScanF1), one('a')}},
    });
}

TEST(KeyDecoder, ACharacterSplitAcrossTwoReadsStaysWhole) {
    KeyDecoder decoder;
    decoder.feed(ch(0xE2));
    decoder.idle();
    EXPECT_TRUE(decoder.midSequence());
    decoder.feed(ch(0x96));
    decoder.idle();
    decoder.feed(ch(0x88));
    EXPECT_FALSE(decoder.midSequence());
    EXPECT_EQ(show({decoder.takeKey()}), show({one(219)}));
}

TEST(KeyDecoder, EscapeAloneAltKeysAndUnknownSequences) {
    std::vector<TerminalKey> unknownCsi = text("\033[57;9u");
    unknownCsi.push_back(ch('a'));
    std::vector<TerminalKey> escEscape = text("\033\033");
    expectCases({
        {"Escape alone, once nothing follows", text("\033"), 127, {one(27)}},
        {"Escape twice", escEscape, 127, {one(27), one(27)}},
        {"Alt+a is the PC's Alt+A", text("\033a"), 127, {extendedKey(30)}},
        {"Alt+Z", text("\033Z"), 127, {extendedKey(44)}},
        {"Alt+1 and Alt+0", text("\0331\0330"), 127, {extendedKey(120), extendedKey(129)}},
        {"Escape then space: both", text("\033 "), 127, {one(27), one(' ')}},
        {"unknown CSI sequence swallowed", unknownCsi, 127, {one('a')}},
        {"unknown SS3 sequence swallowed", text("\033OzB"), 127, {one('B')}},
        {"Linux console form swallowed whole", text("\033[[Zq"), 127, {one('q')}},
        {"a control byte ends a broken sequence", text("\033[12\r"), 127, {one(13)}},
        {"endless parameters are given up",
         text("\033[11111111111111111111111111x"),
         127,
         {one('1'), one('1'), one('1'), one('1'), one('1'), one('1'), one('1'), one('1'), one('1'),
          one('1'), one('x')}},
    });
}

TEST(KeyDecoder, EveryRawSequenceNamesAKeyAndIsListedOnce) {
    KeyDecoder decoder;
    std::set<std::string> seen;
    for (const RawSequence& raw : rawSequences()) {
        EXPECT_FALSE(decoder.keyFor(raw.keyCode).empty()) << raw.sequence.substr(1);
        EXPECT_TRUE(seen.insert(raw.sequence).second) << "twice: " << raw.sequence.substr(1);
        EXPECT_EQ(raw.sequence[0], '\033');
    }
    // A few that common terminals send, checked by their meaning.
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"\033OP", extendedKey(kScanF1)},      {"\033[1;2P", extendedKey(kScanF1)},
        {"\033[11~", extendedKey(kScanF1)},    {"\033[[E", extendedKey(kScanF5)},
        {"\033[18~", extendedKey(kScanF7)},    {"\033[18;5~", extendedKey(kScanF7)},
        {"\033[21;2~", extendedKey(kScanF10)}, {"\033[24~", extendedKey(kScanF12)},
        {"\033[31~", extendedKey(kScanF7)},    {"\033[1;5A", extendedKey(kScanUp)},
        {"\033[3~", extendedKey(kScanDelete)}, {"\033OM", one(13)},
    };
    for (const auto& [sequence, key] : samples) {
        std::string found;
        for (const RawSequence& raw : rawSequences()) {
            if (raw.sequence == sequence) {
                found = decoder.keyFor(raw.keyCode);
            }
        }
        EXPECT_EQ(show({found}), show({key})) << sequence.substr(1);
    }
}

// The game key a raw sequence means, as the console teaches it to curses;
// "" when the table lacks the sequence.
std::string keyOfSequence(const KeyDecoder& decoder, const std::string& sequence) {
    for (const RawSequence& raw : rawSequences()) {
        if (raw.sequence == sequence) {
            return decoder.keyFor(raw.keyCode);
        }
    }
    return {};
}

// xterm's modifiers 2 to 8 (Shift, Alt, Shift+Alt, Ctrl, Ctrl+Shift,
// Ctrl+Alt, all three) on the F-keys in each form a terminal sends them:
// every one the plain key.
TEST(KeyDecoder, FunctionKeysWithEveryXtermModifierFromTwoToEight) {
    struct Form {
        const char* before;  // the sequence up to the modifier
        const char* after;   // and after it
        std::uint8_t scanCode;
    };
    const Form forms[] = {
        {"\033[1;", "P", kScanF1},  {"\033O", "P", kScanF1},     {"\033[1;", "R", kScanF3},
        {"\033[11;", "~", kScanF1}, {"\033[13;", "~", kScanF3},  {"\033[15;", "~", kScanF5},
        {"\033[18;", "~", kScanF7}, {"\033[21;", "~", kScanF10}, {"\033[24;", "~", kScanF12},
    };
    const KeyDecoder decoder;
    for (const Form& form : forms) {
        for (int modifier = 2; modifier <= 8; ++modifier) {
            const std::string sequence =
                std::string(form.before) + std::to_string(modifier) + form.after;
            EXPECT_EQ(show({keyOfSequence(decoder, sequence)}), show({extendedKey(form.scanCode)}))
                << "ESC" << sequence.substr(1) << " (modifier " << modifier << ")";
        }
    }
}

TEST(KeyDecoder, AliasesGiveTerminalOwnCodesTheirMeaning) {
    KeyDecoder decoder;
    constexpr int kOwnCode = KEY_MAX + 40;
    EXPECT_EQ(decoder.keyFor(kOwnCode), "");
    decoder.alias(kOwnCode, extendedKey(kScanUp));
    decoder.feed(code(kOwnCode));
    ASSERT_TRUE(decoder.hasKey());
    EXPECT_EQ(show({decoder.takeKey()}), show({extendedKey(kScanUp)}));
}

TEST(KeyDecoder, HoldsEscapeUntilItKnowsWhatFollows) {
    KeyDecoder decoder;
    decoder.feed(ch(27));
    EXPECT_FALSE(decoder.hasKey());
    EXPECT_TRUE(decoder.midSequence());
    decoder.idle();
    EXPECT_FALSE(decoder.midSequence());
    EXPECT_EQ(show({decoder.takeKey()}), show({one(27)}));
    EXPECT_EQ(decoder.takeKey(), "");
}

}  // namespace
}  // namespace qr
