#pragma once
// Code page 437, the character set of every text inside the game, and its
// mapping to Unicode, used only at the edges (the terminal, tests, sources).

#include <cstdint>
#include <string>
#include <string_view>

namespace qr {

// The glyph a PC screen shows for the code, control codes 1-31 and 127 included.
char32_t cp437ToUnicode(std::uint8_t code);
// The code page 437 byte for a Unicode character, or -1 when it has none.
// ASCII maps to itself; the PC glyphs of codes 1-31 and 127 map back to them.
int unicodeToCp437(char32_t character);

std::string cp437ToUtf8(std::string_view text);
// Decodes UTF-8 and maps every character; one without a code page 437 form
// (or a broken sequence) becomes '?'.
std::string utf8ToCp437(std::string_view text);
// Short form for writing code page 437 texts readably in the sources.
inline std::string cp437(std::string_view utf8) {
    return utf8ToCp437(utf8);
}

void appendUtf8(std::string& out, char32_t character);

}  // namespace qr
