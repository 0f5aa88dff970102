#pragma once
// From a typed character to the game's one-character key, the same on every
// platform: the terminal's key decoder maps each character it reads through
// it, and a web page maps KeyboardEvent.key (a one-character key) the same.
// Extended keys (F1, the arrows) are the platform's own to name: it gives
// extendedKey(scanCode) for them.

#include <string>

namespace qr {

class TypedKeys {
  public:
    // eraseByte is the platform's erase character, 8 or 127 (a terminal's
    // from termios; a page gives its Backspace as 8 with eraseByte 8): it
    // arrives as Backspace (8), and the other of the two bytes arrives as
    // 127, which is what a PC gives for Ctrl+Backspace. Any other value is
    // taken as 127.
    explicit TypedKeys(int eraseByte = 127) : eraseByte_(eraseByte == 8 ? 8 : 127) {}

    // The key result for a typed Unicode character: Enter for CR or LF,
    // the erase rule above, ASCII as itself, the code page 437 code of any
    // character it has, the small form of a capital accented vowel it lacks
    // (Á gives á), and "" for a character with no one-character key (NUL,
    // or one the PC cannot show).
    std::string keyFor(char32_t character) const;
    // The same as a code from 1 to 255, or 0 or less for none.
    int keyByte(char32_t character) const;

  private:
    int eraseByte_;
};

// Capital vowels with an acute accent have no code page 437 form; they
// arrive as the small letter, which has one, rather than not at all. The
// code page 437 code, or -1 for any other character.
int smallFormOf(char32_t character);

}  // namespace qr
