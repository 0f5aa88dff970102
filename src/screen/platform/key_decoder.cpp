#include "screen/platform/key_decoder.h"

#include <array>

#include "screen/charset/cp437.h"
#include "screen/console.h"
#include "screen/typed_keys.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace qr {
namespace {

// Longest unknown escape sequence swallowed before giving up on it.
constexpr int kLongestSequence = 16;

struct KeyCodeEntry {
    int keyCode;
    std::uint8_t scanCode;
};

// Curses key codes of the editing and cursor keys, with the keypad and
// shifted forms some terminal descriptions report, as the plain PC key.
const std::array<KeyCodeEntry, 22> kKeyCodes = {{
    {KEY_HOME, kScanHome},   {KEY_A1, kScanHome},
    {KEY_SHOME, kScanHome},  {KEY_UP, kScanUp},
    {KEY_SR, kScanUp},       {KEY_PPAGE, kScanPageUp},
    {KEY_A3, kScanPageUp},   {KEY_SPREVIOUS, kScanPageUp},
    {KEY_LEFT, kScanLeft},   {KEY_SLEFT, kScanLeft},
    {KEY_RIGHT, kScanRight}, {KEY_SRIGHT, kScanRight},
    {KEY_END, kScanEnd},     {KEY_C1, kScanEnd},
    {KEY_SEND, kScanEnd},    {KEY_DOWN, kScanDown},
    {KEY_SF, kScanDown},     {KEY_NPAGE, kScanPageDown},
    {KEY_C3, kScanPageDown}, {KEY_IC, kScanInsert},
    {KEY_DC, kScanDelete},   {KEY_BTAB, kScanShiftTab},
}};

// Scan codes of F1 to F12.
constexpr std::array<std::uint8_t, 12> kFunctionScanCodes = {kScanF1, kScanF2,  kScanF3,  kScanF4,
                                                             kScanF5, kScanF6,  kScanF7,  kScanF8,
                                                             kScanF9, kScanF10, kScanF11, kScanF12};
// Curses numbers F13 and up for F1 to F12 with Shift, Ctrl, Ctrl+Shift,
// Alt and Alt+Shift, twelve at a time.
constexpr int kHighestFunctionKey = 63;

// PC scan codes of Alt with a letter or digit, which terminals send as
// Escape followed by the key.
constexpr std::array<std::uint8_t, 26> kAltLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                              36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                              31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::array<std::uint8_t, 10> kAltDigitScanCodes = {129, 120, 121, 122, 123,
                                                             124, 125, 126, 127, 128};

std::string oneCharacter(std::uint32_t code) {
    return std::string(1, static_cast<char>(static_cast<std::uint8_t>(code)));
}

// The modifier numbers xterm puts in its sequences: 2 Shift, 3 Alt,
// 4 Shift+Alt, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt, 8 all three.
constexpr int kFirstModifier = 2;
constexpr int kLastModifier = 8;

const std::string kEsc = "\033";

void add(std::vector<RawSequence>& table, std::string sequence, int keyCode) {
    table.push_back({std::move(sequence), keyCode});
}

// ESC [ n followed by each ending, and by ; m ~ for every xterm modifier m.
void addNumbered(std::vector<RawSequence>& table, int number, int keyCode,
                 std::initializer_list<const char*> endings, bool withModifiers) {
    const std::string n = kEsc + "[" + std::to_string(number);
    for (const char* ending : endings) {
        add(table, n + ending, keyCode);
    }
    for (int m = kFirstModifier; withModifiers && m <= kLastModifier; ++m) {
        add(table, n + ";" + std::to_string(m) + "~", keyCode);
    }
}

void addFunctionKeys(std::vector<RawSequence>& table) {
    // F1-F4 as ESC O P..S (xterm, tmux), with modifiers as ESC [ 1 ; m P and
    // the older ESC O m P.
    for (int i = 0; i < 4; ++i) {
        const char final = static_cast<char>('P' + i);
        add(table, kEsc + "O" + final, KEY_F(i + 1));
        for (int m = kFirstModifier; m <= kLastModifier; ++m) {
            add(table, kEsc + "[1;" + std::to_string(m) + final, KEY_F(i + 1));
            add(table, kEsc + "O" + std::to_string(m) + final, KEY_F(i + 1));
        }
    }
    // F1-F5 on the Linux console.
    for (int i = 0; i < 5; ++i) {
        add(table, kEsc + "[[" + static_cast<char>('A' + i), KEY_F(i + 1));
    }
    // F1-F12 as ESC [ n ~ (rxvt numbers for F1-F4), with xterm modifiers and
    // the rxvt Ctrl (^) and Shift ($) endings.
    constexpr std::array<int, 12> numbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        addNumbered(table, numbers[i], KEY_F(static_cast<int>(i) + 1), {"~", "^", "$", "@"}, true);
    }
    // Shift+F3 to Shift+F10 on rxvt and the Linux console (Shift+F1 and F2
    // are F11 and F12 there).
    constexpr std::array<int, 8> shifted = {25, 26, 28, 29, 31, 32, 33, 34};
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        addNumbered(table, shifted[i], KEY_F(static_cast<int>(i) + 3), {"~", "^", "$"}, false);
    }
}

void addCursorAndEditingKeys(std::vector<RawSequence>& table) {
    // Cursor keys in normal and application mode, with modifiers.
    struct Cursor {
        char final;
        int keyCode;
    };
    constexpr std::array<Cursor, 6> cursors = {{{'A', KEY_UP},
                                                {'B', KEY_DOWN},
                                                {'C', KEY_RIGHT},
                                                {'D', KEY_LEFT},
                                                {'H', KEY_HOME},
                                                {'F', KEY_END}}};
    for (const Cursor& c : cursors) {
        add(table, kEsc + "[" + c.final, c.keyCode);
        add(table, kEsc + "O" + c.final, c.keyCode);
        for (int m = kFirstModifier; m <= kLastModifier; ++m) {
            add(table, kEsc + "[1;" + std::to_string(m) + c.final, c.keyCode);
        }
    }
    // rxvt's shifted and Ctrl arrows.
    for (int i = 0; i < 4; ++i) {
        const int keyCode = cursors[static_cast<std::size_t>(i)].keyCode;
        add(table, kEsc + "[" + static_cast<char>('a' + i), keyCode);
        add(table, kEsc + "O" + static_cast<char>('a' + i), keyCode);
    }
    // The editing block as ESC [ n ~ (1 and 7 Home, 4 and 8 End).
    struct Editing {
        int number;
        int keyCode;
    };
    constexpr std::array<Editing, 8> editing = {{{1, KEY_HOME},
                                                 {2, KEY_IC},
                                                 {3, KEY_DC},
                                                 {4, KEY_END},
                                                 {5, KEY_PPAGE},
                                                 {6, KEY_NPAGE},
                                                 {7, KEY_HOME},
                                                 {8, KEY_END}}};
    for (const Editing& e : editing) {
        addNumbered(table, e.number, e.keyCode, {"~", "^", "$"}, true);
    }
    // The keypad's Enter in application mode.
    add(table, kEsc + "OM", KEY_ENTER);
}

std::vector<RawSequence> buildRawSequences() {
    std::vector<RawSequence> table;
    addFunctionKeys(table);
    addCursorAndEditingKeys(table);
    return table;
}

// The PC scan code of Alt with a letter or digit, which terminals send as
// Escape followed by the key; 0 for any other character.
std::uint8_t altScanCode(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') {
        return kAltLetterScanCodes[c - 'a'];
    }
    if (c >= 'A' && c <= 'Z') {
        return kAltLetterScanCodes[c - 'A'];
    }
    if (c >= '0' && c <= '9') {
        return kAltDigitScanCodes[c - '0'];
    }
    return 0;
}

}  // namespace

const std::vector<RawSequence>& rawSequences() {
    static const std::vector<RawSequence> table = buildRawSequences();
    return table;
}

KeyDecoder::KeyDecoder(int eraseByte, Codeset codeset) : typed_(eraseByte), codeset_(codeset) {}

void KeyDecoder::alias(int keyCode, std::string key) {
    aliases_[keyCode] = std::move(key);
}

std::string KeyDecoder::keyFor(int keyCode) const {
    if (keyCode == KEY_BACKSPACE) {
        return oneCharacter(kKeyBackspace);
    }
    if (keyCode == KEY_ENTER) {
        return oneCharacter(kKeyEnter);
    }
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(kHighestFunctionKey)) {
        const int plain = (keyCode - KEY_F(1)) % 12;
        return extendedKey(kFunctionScanCodes[static_cast<std::size_t>(plain)]);
    }
    for (const KeyCodeEntry& entry : kKeyCodes) {
        if (entry.keyCode == keyCode) {
            return extendedKey(entry.scanCode);
        }
    }
    auto found = aliases_.find(keyCode);
    return found == aliases_.end() ? std::string() : found->second;
}

void KeyDecoder::feed(TerminalKey key) {
    if (key.isKeyCode) {
        // After a lone Escape this is the key with Alt held, taken as the
        // plain key; a partly read unknown sequence or character is dropped.
        state_ = State::kPlain;
        utf8Pending_.clear();
        std::string result = keyFor(static_cast<int>(key.value));
        if (!result.empty()) {
            keys_.push_back(std::move(result));
        }
        return;
    }
    if (key.value <= 0xFF) {  // curses gives nothing larger that is not a key code
        byte(static_cast<std::uint8_t>(key.value));
    }
}

void KeyDecoder::byte(std::uint8_t b) {
    if (codeset_ != Codeset::kUtf8) {
        // One byte, one character, in the locale's own set.
        if (const int c = GlyphEncoder::decodeByte(codeset_, b); c >= 0) {
            character(static_cast<std::uint32_t>(c));
        }
        return;
    }
    utf8Pending_ += static_cast<char>(b);
    // Bytes that are no character (a continuation with nothing to continue,
    // C0, C1, F5 to FF such as a Latin-1 terminal's letters, or the start of
    // a character broken off) are dropped; the byte that broke one is read
    // afresh.
    while (!utf8Pending_.empty()) {
        const Utf8Char read = readUtf8(utf8Pending_);
        if (read.status == Utf8Char::kTruncated) {
            return;  // the rest may still be on its way
        }
        utf8Pending_.erase(0, read.length);
        if (read.status == Utf8Char::kCharacter) {
            character(read.character);
        }
    }
}

void KeyDecoder::character(std::uint32_t c) {
    if (!continuesSequence(c)) {
        plainCharacter(c);
    }
}

bool KeyDecoder::continuesSequence(std::uint32_t c) {
    switch (state_) {
        case State::kAfterEscape:
            return afterEscape(c);
        case State::kInCsi:
            return inCsi(c);
        case State::kInSs3:
            state_ = State::kPlain;
            return c >= 0x20 && c <= 0x7E;
        case State::kPlain:
            break;
    }
    return false;
}

bool KeyDecoder::afterEscape(std::uint32_t c) {
    if (c == '[') {
        state_ = State::kInCsi;
        sequenceLength_ = 0;
        return true;
    }
    if (c == 'O') {
        state_ = State::kInSs3;
        return true;
    }
    state_ = State::kPlain;
    if (const std::uint8_t scanCode = altScanCode(c); scanCode != 0) {
        keys_.push_back(extendedKey(scanCode));
        return true;
    }
    // Anything else after Escape: the Escape was a key of its own.
    keys_.push_back(oneCharacter(kKeyEscape));
    return false;
}

bool KeyDecoder::inCsi(std::uint32_t c) {
    // An unknown sequence: parameters and intermediates up to the final
    // byte; the Linux console's ESC [ [ x takes one more.
    if (c < 0x20 || c > 0x7E || sequenceLength_ >= kLongestSequence) {
        state_ = State::kPlain;  // not a sequence after all: drop what was read
        return false;
    }
    if (c == '[' && sequenceLength_ == 0) {
        state_ = State::kInSs3;
        return true;
    }
    ++sequenceLength_;
    if (c >= 0x40) {
        state_ = State::kPlain;
    }
    return true;
}

void KeyDecoder::plainCharacter(std::uint32_t c) {
    if (c == kKeyEscape) {
        state_ = State::kAfterEscape;
        return;
    }
    if (std::string key = typed_.keyFor(c); !key.empty()) {
        keys_.push_back(std::move(key));
    }
}

void KeyDecoder::idle() {
    if (state_ == State::kAfterEscape) {
        keys_.push_back(oneCharacter(kKeyEscape));
    }
    state_ = State::kPlain;
}

std::string KeyDecoder::takeKey() {
    if (keys_.empty()) {
        return {};
    }
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

}  // namespace qr
