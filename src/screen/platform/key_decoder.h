#pragma once
// Turns what the terminal delivers (characters and curses key codes) into the
// key results of a PC keyboard: one code page 437 character, or a zero
// character followed by a scan code. Pure, so it can be tested and fuzzed
// without a terminal.

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "screen/platform/glyph_encoder.h"
#include "screen/typed_keys.h"

namespace qr {

// One thing read from the terminal: a byte of typed text (UTF-8, put
// together by the decoder) or a curses key code such as KEY_F(1) or
// KEY_RESIZE.
struct TerminalKey {
    bool isKeyCode = false;
    std::uint32_t value = 0;
};

// A raw escape sequence some terminals send for a key, and the curses key it
// stands for; taught to curses where its terminal description lacks it.
struct RawSequence {
    std::string sequence;
    int keyCode;
};

// Every raw variant the console teaches curses: F-keys and cursor keys in
// their xterm, rxvt and Linux console forms, with Shift, Ctrl and Alt.
const std::vector<RawSequence>& rawSequences();

class KeyDecoder {
  public:
    // eraseByte is the terminal's erase character (8 or 127, from termios):
    // it arrives as Backspace (8); the other of the two bytes arrives as 127,
    // which is what a PC gives for Ctrl+Backspace.
    // codeset: the character set typed bytes are read in (the locale's, as
    // the screen is written in): UTF-8 put together from its bytes; in
    // ISO-8859-1 or -15 each byte from 0xA0 its own character (ñ is 0xF1)
    // and 0x80 to 0x9F dropped; in ASCII every byte above 0x7F dropped.
    explicit KeyDecoder(int eraseByte = 127, Codeset codeset = Codeset::kUtf8);

    // A curses key code not in the fixed table (an extended key a terminal
    // description names itself) that means the given game key.
    void alias(int keyCode, std::string key);
    // The game key a curses key code means, "" for none.
    std::string keyFor(int keyCode) const;

    // Feeds one terminal event; finished keys queue up in order. A byte
    // that cannot be part of a UTF-8 character is dropped alone: the bytes
    // after it are read as if it had never come.
    void feed(TerminalKey key);
    // Nothing more is waiting: an Escape held back to see whether a sequence
    // follows is a plain Escape after all. A character partly read stays
    // (its bytes may still be on their way); any byte that cannot continue
    // it drops it.
    void idle();

    bool hasKey() const { return !keys_.empty(); }
    std::string takeKey();
    std::size_t pendingKeys() const { return keys_.size(); }
    // True while an Escape, an unknown sequence or a UTF-8 character is
    // only partly read.
    bool midSequence() const { return state_ != State::kPlain || !utf8Pending_.empty(); }

  private:
    enum class State { kPlain, kAfterEscape, kInCsi, kInSs3 };
    void byte(std::uint8_t value);
    void character(std::uint32_t codePoint);
    // Whether the Escape or sequence being read takes the character; when
    // it does not, the state is plain again.
    bool continuesSequence(std::uint32_t codePoint);
    bool afterEscape(std::uint32_t codePoint);
    bool inCsi(std::uint32_t codePoint);
    void plainCharacter(std::uint32_t codePoint);
    TypedKeys typed_;
    Codeset codeset_;
    State state_ = State::kPlain;
    int sequenceLength_ = 0;
    // The bytes of a UTF-8 character read so far, a good start of one.
    std::string utf8Pending_;
    std::unordered_map<int, std::string> aliases_;
    std::deque<std::string> keys_;
};

}  // namespace qr
