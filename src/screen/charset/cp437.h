#pragma once
// Code page 437, the character set of every text inside the game, and its
// mapping to Unicode, used only at the edges (the terminal, tests, sources).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qr {

// "Ñ": typed with the "[" key, stored as "@" in the bank's records.
constexpr std::uint8_t kEnye = 165;

// The glyph a PC screen shows for the code, control codes 1-31 and 127 included.
char32_t cp437ToUnicode(std::uint8_t code);
// The code page 437 byte for a Unicode character, or -1 when it has none.
// ASCII maps to itself; the PC glyphs of codes 1-31 and 127 map back to them.
int unicodeToCp437(char32_t character);

// What reading one UTF-8 character from the front of some bytes gives.
struct Utf8Char {
    enum Status {
        kCharacter,  // a well-formed character: length bytes give character
        kTruncated,  // a good start that the bytes end too soon to finish
        kInvalid,    // the first length bytes (at least one) belong to no character
    };
    Status status;
    char32_t character = 0;
    std::size_t length = 0;
};
// The one UTF-8 decoder, strict: overlong forms, surrogates and code points
// past U+10FFFF are invalid. A broken sequence is invalid up to the byte that
// breaks it, which starts the next reading. Readers of whole texts decide
// what to do with what is invalid: replace it, or report it.
Utf8Char readUtf8(std::string_view bytes);

std::string cp437ToUtf8(std::string_view text);
// Decodes UTF-8 and maps every character; one without a code page 437 form,
// or any stretch of bytes that is not UTF-8, becomes '?'.
std::string utf8ToCp437(std::string_view text);
// Short form for writing code page 437 texts readably in the sources.
inline std::string cp437(std::string_view utf8) {
    return utf8ToCp437(utf8);
}

void appendUtf8(std::string& out, char32_t character);

}  // namespace qr
