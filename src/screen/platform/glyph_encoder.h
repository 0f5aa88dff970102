#pragma once
// The bytes a character of the screen becomes on this terminal, chosen once
// from the locale's character set (nl_langinfo(CODESET), as curses programs
// follow it) and the terminal's line-drawing set (terminfo's acsc, smacs,
// rmacs). The writer sends every cell through it, the too-small notice too,
// and the key decoder reads typed bytes in the same character set.
//
// - UTF-8: every character as it is.
// - ISO-8859-1 and -15: their own bytes for what they have (Ñ ¿ ¡ among
//   them), the nearest ASCII for the rest.
// - Anything else (ASCII when LANG is unset): the nearest ASCII (N ? !).
// Outside UTF-8 the box lines and blocks come from the line-drawing set,
// double lines as single ones and the half blocks as the full block, or as
// ASCII where the terminal has no such set; and no byte from 0x80 to 0x9F
// (C1 controls there) is ever sent.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qr {

enum class Codeset { kUtf8, kLatin1, kLatin9, kAscii };

// The character set named as nl_langinfo(CODESET) names it.
Codeset codesetNamed(std::string_view name);

class GlyphEncoder {
  public:
    // UTF-8, the full picture.
    GlyphEncoder() = default;
    // acsc is terminfo's map of the line-drawing set; smacs and rmacs turn
    // it on and off. Without all three, lines and blocks are ASCII.
    GlyphEncoder(Codeset codeset, std::string_view acsc, std::string smacs, std::string rmacs);

    Codeset codeset() const { return codeset_; }
    // Everything the game draws shows as drawn.
    bool fullPicture() const { return codeset_ == Codeset::kUtf8; }

    // Appends the bytes of one character (one cell), switching the
    // line-drawing set on or off as it needs.
    void append(std::string& out, char32_t character);
    // How many bytes append() would add now.
    int cost(char32_t character) const;
    // Someone else wrote, or every attribute was reset (sgr0 may turn the
    // line-drawing set off): its state is not known now.
    void forget() { alternate_ = kUnknown; }
    // The bytes that leave the line-drawing set, for handing the terminal
    // back ("" when it is off for sure, or in UTF-8).
    std::string leave() const;

    // The Unicode character a typed byte stands for in the character set;
    // -1 for a byte that is no character there (0x80 to 0x9F, a byte above
    // 0x7F in ASCII). UTF-8 is not read byte by byte: -1 above 0x7F.
    static int decodeByte(Codeset codeset, std::uint8_t byte);

  private:
    struct Glyph {
        char byte;
        bool alternate;  // from the line-drawing set
    };
    Glyph glyphOf(char32_t character) const;
    // The string that switches the line-drawing set as the glyph needs, or
    // null when it stands right.
    const std::string* switchFor(const Glyph& glyph) const;
    // The line-drawing character for a box or block character, 0 for none.
    static char lineDrawingOf(char32_t character);
    static char asciiLineOf(char32_t character);

    static constexpr int kUnknown = -1;
    Codeset codeset_ = Codeset::kUtf8;
    std::array<char, 128> acs_{};  // VT100 line-drawing character to the terminal's, 0 for none
    std::string smacs_;
    std::string rmacs_;
    int alternate_ = kUnknown;  // 1 while the line-drawing set is on
};

}  // namespace qr
