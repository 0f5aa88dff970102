#include "screen/platform/key_decoder.h"

#include <array>

#include "screen/charset/cp437.h"
#include "screen/console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace qr {
namespace {

constexpr std::uint32_t kEscape = 27;
constexpr std::uint32_t kBackspace = 8;
constexpr std::uint32_t kCtrlBackspace = 127;
constexpr std::uint32_t kEnter = 13;
constexpr std::uint8_t kScanShiftTab = 15;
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

// Capital vowels with an acute accent have no code page 437 form; they
// arrive as the small letter, which has one, rather than not at all.
int smallFormOf(std::uint32_t codePoint) {
    switch (codePoint) {
        case U'\u00C1':  // A acute
            return 160;
        case U'\u00CD':  // I acute
            return 161;
        case U'\u00D3':  // O acute
            return 162;
        case U'\u00DA':  // U acute
            return 163;
        default:
            return -1;
    }
}

std::string oneCharacter(std::uint32_t code) {
    return std::string(1, static_cast<char>(static_cast<std::uint8_t>(code)));
}

// The modifier numbers xterm puts in its sequences: 2 Shift, 3 Alt,
// 4 Shift+Alt, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt, 8 all three.
constexpr int kFirstModifier = 2;
constexpr int kLastModifier = 8;

std::vector<RawSequence> buildRawSequences() {
    std::vector<RawSequence> table;
    auto add = [&table](std::string sequence, int keyCode) {
        table.push_back({std::move(sequence), keyCode});
    };
    const std::string esc = "\033";

    // F1-F4 as ESC O P..S (xterm, tmux), with modifiers as ESC [ 1 ; m P and
    // the older ESC O m P.
    for (int i = 0; i < 4; ++i) {
        const char final = static_cast<char>('P' + i);
        add(esc + "O" + final, KEY_F(i + 1));
        for (int m = kFirstModifier; m <= kLastModifier; ++m) {
            add(esc + "[1;" + std::to_string(m) + final, KEY_F(i + 1));
            add(esc + "O" + std::to_string(m) + final, KEY_F(i + 1));
        }
    }
    // F1-F5 on the Linux console.
    for (int i = 0; i < 5; ++i) {
        add(esc + "[[" + static_cast<char>('A' + i), KEY_F(i + 1));
    }
    // F1-F12 as ESC [ n ~ (rxvt numbers for F1-F4), with xterm modifiers and
    // the rxvt Ctrl (^) and Shift ($) endings.
    constexpr std::array<int, 12> numbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string n = esc + "[" + std::to_string(numbers[i]);
        const int key = KEY_F(static_cast<int>(i) + 1);
        add(n + "~", key);
        add(n + "^", key);
        add(n + "$", key);
        add(n + "@", key);
        for (int m = kFirstModifier; m <= kLastModifier; ++m) {
            add(n + ";" + std::to_string(m) + "~", key);
        }
    }
    // Shift+F3 to Shift+F10 on rxvt and the Linux console (Shift+F1 and F2
    // are F11 and F12 there).
    constexpr std::array<int, 8> shifted = {25, 26, 28, 29, 31, 32, 33, 34};
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        const std::string n = esc + "[" + std::to_string(shifted[i]);
        const int key = KEY_F(static_cast<int>(i) + 3);
        add(n + "~", key);
        add(n + "^", key);
        add(n + "$", key);
    }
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
        add(esc + "[" + c.final, c.keyCode);
        add(esc + "O" + c.final, c.keyCode);
        for (int m = kFirstModifier; m <= kLastModifier; ++m) {
            add(esc + "[1;" + std::to_string(m) + c.final, c.keyCode);
        }
    }
    // rxvt's shifted and Ctrl arrows.
    for (int i = 0; i < 4; ++i) {
        add(esc + "[" + static_cast<char>('a' + i), cursors[static_cast<std::size_t>(i)].keyCode);
        add(esc + "O" + static_cast<char>('a' + i), cursors[static_cast<std::size_t>(i)].keyCode);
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
        const std::string n = esc + "[" + std::to_string(e.number);
        add(n + "~", e.keyCode);
        add(n + "^", e.keyCode);
        add(n + "$", e.keyCode);
        for (int m = kFirstModifier; m <= kLastModifier; ++m) {
            add(n + ";" + std::to_string(m) + "~", e.keyCode);
        }
    }
    // The keypad's Enter in application mode.
    add(esc + "OM", KEY_ENTER);
    return table;
}

}  // namespace

const std::vector<RawSequence>& rawSequences() {
    static const std::vector<RawSequence> table = buildRawSequences();
    return table;
}

KeyDecoder::KeyDecoder(int eraseByte) : eraseByte_(eraseByte == 8 ? 8 : 127) {}

void KeyDecoder::alias(int keyCode, std::string key) {
    aliases_[keyCode] = std::move(key);
}

std::string KeyDecoder::keyFor(int keyCode) const {
    if (keyCode == KEY_BACKSPACE) {
        return oneCharacter(kBackspace);
    }
    if (keyCode == KEY_ENTER) {
        return oneCharacter(kEnter);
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
        utf8Missing_ = 0;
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
    if (utf8Missing_ > 0) {
        if (b >= utf8Low_ && b <= utf8High_) {
            utf8CodePoint_ = (utf8CodePoint_ << 6) | (b & 0x3Fu);
            utf8Low_ = 0x80;
            utf8High_ = 0xBF;
            if (--utf8Missing_ == 0) {
                character(utf8CodePoint_);
            }
            return;
        }
        // Not the rest of the character: what was read of it is dropped,
        // and this byte is read afresh.
        utf8Missing_ = 0;
    }
    auto start = [this](std::uint32_t bits, int missing, std::uint8_t low, std::uint8_t high) {
        utf8CodePoint_ = bits;
        utf8Missing_ = missing;
        utf8Low_ = low;
        utf8High_ = high;
    };
    if (b < 0x80) {
        character(b);
    } else if (b >= 0xC2 && b <= 0xDF) {
        start(b & 0x1Fu, 1, 0x80, 0xBF);
    } else if (b >= 0xE0 && b <= 0xEF) {
        start(b & 0x0Fu, 2, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
    } else if (b >= 0xF0 && b <= 0xF4) {
        start(b & 0x07u, 3, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
    }
    // Anything else (a continuation byte with nothing to continue, C0, C1,
    // F5 to FF, such as a Latin-1 terminal's letters) is dropped alone.
}

void KeyDecoder::character(std::uint32_t c) {
    switch (state_) {
        case State::kAfterEscape:
            if (c == '[') {
                state_ = State::kInCsi;
                sequenceLength_ = 0;
                return;
            }
            if (c == 'O') {
                state_ = State::kInSs3;
                return;
            }
            state_ = State::kPlain;
            if (c >= 'a' && c <= 'z') {
                keys_.push_back(extendedKey(kAltLetterScanCodes[c - 'a']));
                return;
            }
            if (c >= 'A' && c <= 'Z') {
                keys_.push_back(extendedKey(kAltLetterScanCodes[c - 'A']));
                return;
            }
            if (c >= '0' && c <= '9') {
                keys_.push_back(extendedKey(kAltDigitScanCodes[c - '0']));
                return;
            }
            // Anything else after Escape: the Escape was a key of its own.
            keys_.push_back(oneCharacter(kEscape));
            break;
        case State::kInCsi:
            // An unknown sequence: parameters and intermediates up to the
            // final byte; the Linux console's ESC [ [ x takes one more.
            if (c >= 0x20 && c <= 0x7E && sequenceLength_ < kLongestSequence) {
                if (c == '[' && sequenceLength_ == 0) {
                    state_ = State::kInSs3;
                    return;
                }
                ++sequenceLength_;
                if (c >= 0x40) {
                    state_ = State::kPlain;
                }
                return;
            }
            state_ = State::kPlain;  // not a sequence after all: drop what was read
            break;
        case State::kInSs3:
            state_ = State::kPlain;
            if (c >= 0x20 && c <= 0x7E) {
                return;
            }
            break;
        case State::kPlain:
            break;
    }

    if (c == kEscape) {
        state_ = State::kAfterEscape;
        return;
    }
    if (c == '\r' || c == '\n') {
        keys_.push_back(oneCharacter(kEnter));
        return;
    }
    if (c == static_cast<std::uint32_t>(eraseByte_)) {
        keys_.push_back(oneCharacter(kBackspace));
        return;
    }
    if (c == kBackspace || c == kCtrlBackspace) {
        keys_.push_back(oneCharacter(kCtrlBackspace));  // the other erase byte
        return;
    }
    if (c == 0) {
        return;  // Ctrl+Space: no one-character form
    }
    if (c < 128) {
        keys_.push_back(oneCharacter(c));
        return;
    }
    int code = unicodeToCp437(static_cast<char32_t>(c));
    if (code < 0) {
        code = smallFormOf(c);
    }
    if (code > 0) {
        keys_.push_back(oneCharacter(static_cast<std::uint32_t>(code)));
    }
}

void KeyDecoder::idle() {
    if (state_ == State::kAfterEscape) {
        keys_.push_back(oneCharacter(kEscape));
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
