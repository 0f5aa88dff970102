#include "screen/platform/glyph_encoder.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "screen/charset/cp437.h"

namespace qr {
namespace {

// The nearest ASCII for the letters and signs of code page 437 that are
// neither ASCII nor lines or blocks, by code point.
constexpr std::pair<char32_t, char> kNearestAscii[] = {
    {0x00A0, ' '}, {0x00A1, '!'}, {0x00A2, 'c'}, {0x00A3, 'L'}, {0x00A5, 'Y'}, {0x00A7, 'S'},
    {0x00AA, 'a'}, {0x00AB, '<'}, {0x00AC, '-'}, {0x00B0, 'o'}, {0x00B1, '+'}, {0x00B2, '2'},
    {0x00B5, 'u'}, {0x00B6, 'P'}, {0x00B7, '.'}, {0x00BA, 'o'}, {0x00BB, '>'}, {0x00BC, '?'},
    {0x00BD, '?'}, {0x00BF, '?'}, {0x00C4, 'A'}, {0x00C5, 'A'}, {0x00C6, 'A'}, {0x00C7, 'C'},
    {0x00C9, 'E'}, {0x00D1, 'N'}, {0x00D6, 'O'}, {0x00DC, 'U'}, {0x00DF, 's'}, {0x00E0, 'a'},
    {0x00E1, 'a'}, {0x00E2, 'a'}, {0x00E4, 'a'}, {0x00E5, 'a'}, {0x00E6, 'a'}, {0x00E7, 'c'},
    {0x00E8, 'e'}, {0x00E9, 'e'}, {0x00EA, 'e'}, {0x00EB, 'e'}, {0x00EC, 'i'}, {0x00ED, 'i'},
    {0x00EE, 'i'}, {0x00EF, 'i'}, {0x00F1, 'n'}, {0x00F2, 'o'}, {0x00F3, 'o'}, {0x00F4, 'o'},
    {0x00F6, 'o'}, {0x00F7, '/'}, {0x00F9, 'u'}, {0x00FA, 'u'}, {0x00FB, 'u'}, {0x00FC, 'u'},
    {0x00FF, 'y'}, {0x0192, 'f'}, {0x0393, 'G'}, {0x0398, 'O'}, {0x03A3, 'S'}, {0x03A6, 'F'},
    {0x03A9, 'O'}, {0x03B1, 'a'}, {0x03B4, 'd'}, {0x03B5, 'e'}, {0x03C0, 'p'}, {0x03C3, 's'},
    {0x03C4, 't'}, {0x03C6, 'f'}, {0x2022, '*'}, {0x203C, '!'}, {0x207F, 'n'}, {0x20A7, 'P'},
    {0x2190, '<'}, {0x2191, '^'}, {0x2192, '>'}, {0x2193, 'v'}, {0x2194, '-'}, {0x2195, '|'},
    {0x21A8, '|'}, {0x2219, '.'}, {0x221A, 'v'}, {0x221E, '8'}, {0x221F, 'L'}, {0x2229, 'n'},
    {0x2248, '~'}, {0x2261, '='}, {0x2264, '<'}, {0x2265, '>'}, {0x2302, '^'}, {0x2310, '-'},
    {0x2320, '|'}, {0x2321, '|'}, {0x25A0, '#'}, {0x25AC, '-'}, {0x25B2, '^'}, {0x25BA, '>'},
    {0x25BC, 'v'}, {0x25C4, '<'}, {0x25CB, 'o'}, {0x25D8, '*'}, {0x25D9, 'o'}, {0x263A, '@'},
    {0x263B, '@'}, {0x263C, '*'}, {0x2640, '*'}, {0x2642, '*'}, {0x2660, '*'}, {0x2663, '*'},
    {0x2665, '*'}, {0x2666, '*'}, {0x266A, '*'}, {0x266B, '*'}};

// The eight places where ISO-8859-15 differs from ISO-8859-1.
constexpr std::pair<std::uint8_t, char32_t> kLatin9Differs[] = {
    {0xA4, U'\u20AC'}, {0xA6, U'\u0160'}, {0xA8, U'\u0161'}, {0xB4, U'\u017D'},
    {0xB8, U'\u017E'}, {0xBC, U'\u0152'}, {0xBD, U'\u0153'}, {0xBE, U'\u0178'},
};

std::string lowered(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != '-' && c != '_') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

}  // namespace

Codeset codesetNamed(std::string_view name) {
    const std::string n = lowered(name);
    if (n == "utf8") {
        return Codeset::kUtf8;
    }
    if (n == "iso88591" || n == "latin1") {
        return Codeset::kLatin1;
    }
    if (n == "iso885915" || n == "latin9") {
        return Codeset::kLatin9;
    }
    return Codeset::kAscii;
}

GlyphEncoder::GlyphEncoder(Codeset codeset, std::string_view acsc, std::string smacs,
                           std::string rmacs)
    : codeset_(codeset), smacs_(std::move(smacs)), rmacs_(std::move(rmacs)) {
    if (smacs_.empty() || rmacs_.empty()) {
        return;  // no line-drawing set to turn on: ASCII lines
    }
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        const auto vt100 = static_cast<unsigned char>(acsc[i]);
        const auto sent = static_cast<unsigned char>(acsc[i + 1]);
        // Never a control: C0, DEL or C1 (the 0x80 to 0x9F a terminal obeys).
        if (vt100 < 128 && ((sent >= 0x20 && sent < 0x7F) || sent >= 0xA0)) {
            acs_[vt100] = static_cast<char>(sent);
        }
    }
}

char GlyphEncoder::lineDrawingOf(char32_t c) {
    switch (c) {
        case U'─':
        case U'═':
            return 'q';
        case U'│':
        case U'║':
            return 'x';
        case U'┌':
        case U'╔':
        case U'╓':
        case U'╒':
            return 'l';
        case U'┐':
        case U'╗':
        case U'╖':
        case U'╕':
            return 'k';
        case U'└':
        case U'╚':
        case U'╙':
        case U'╘':
            return 'm';
        case U'┘':
        case U'╝':
        case U'╜':
        case U'╛':
            return 'j';
        case U'├':
        case U'╠':
        case U'╟':
        case U'╞':
            return 't';
        case U'┤':
        case U'╣':
        case U'╢':
        case U'╡':
            return 'u';
        case U'┬':
        case U'╦':
        case U'╥':
        case U'╤':
            return 'w';
        case U'┴':
        case U'╩':
        case U'╨':
        case U'╧':
            return 'v';
        case U'┼':
        case U'╬':
        case U'╫':
        case U'╪':
            return 'n';
        case U'█':
        case U'▀':
        case U'▄':
        case U'▌':
        case U'▐':
        case U'▓':
            return '0';
        case U'▒':
            return 'a';
        case U'░':
            return 'h';
        default:
            return 0;
    }
}

char GlyphEncoder::asciiLineOf(char32_t c) {
    switch (lineDrawingOf(c)) {
        case 'q':
            return '-';
        case 'x':
            return '|';
        case 0:
            return 0;
        case '0':
            return '#';
        case 'a':
        case 'h':
            return ':';
        default:
            return '+';  // corners, tees and crossings
    }
}

GlyphEncoder::Glyph GlyphEncoder::glyphOf(char32_t c) const {
    if (c >= 0x20 && c < 0x7F) {
        return {static_cast<char>(c), false};
    }
    if (const char vt100 = lineDrawingOf(c); vt100 != 0) {
        char sent = acs_[static_cast<unsigned char>(vt100)];
        if (sent == 0 && (vt100 == 'h' || vt100 == '0')) {
            // No board of squares, or no solid block (xterm has none): the
            // checker board, the nearest the set has.
            sent = acs_['a'];
        }
        if (sent != 0) {
            return {sent, true};
        }
        return {asciiLineOf(c), false};
    }
    if (codeset_ == Codeset::kLatin1 && c >= 0xA0 && c <= 0xFF) {
        return {static_cast<char>(c), false};
    }
    if (codeset_ == Codeset::kLatin9) {
        for (const auto& [byte, differs] : kLatin9Differs) {
            if (c == differs) {
                return {static_cast<char>(byte), false};
            }
        }
        const bool replaced = std::any_of(std::begin(kLatin9Differs), std::end(kLatin9Differs),
                                          [&](const auto& d) { return d.first == c; });
        if (c >= 0xA0 && c <= 0xFF && !replaced) {
            return {static_cast<char>(c), false};
        }
    }
    const auto* found = std::lower_bound(
        std::begin(kNearestAscii), std::end(kNearestAscii), c,
        [](const std::pair<char32_t, char>& entry, char32_t key) { return entry.first < key; });
    if (found != std::end(kNearestAscii) && found->first == c) {
        return {found->second, false};
    }
    return {'?', false};
}

const std::string* GlyphEncoder::switchFor(const Glyph& glyph) const {
    const int wanted = glyph.alternate ? 1 : 0;
    if (alternate_ == wanted) {
        return nullptr;
    }
    // From an unknown state a plain character turns the set off to be sure.
    return glyph.alternate ? &smacs_ : &rmacs_;
}

void GlyphEncoder::append(std::string& out, char32_t character) {
    if (fullPicture()) {
        appendUtf8(out, character);
        return;
    }
    const Glyph glyph = glyphOf(character);
    if (const std::string* change = switchFor(glyph)) {
        out += *change;
    }
    alternate_ = glyph.alternate ? 1 : 0;
    out += glyph.byte;
}

int GlyphEncoder::cost(char32_t character) const {
    if (fullPicture()) {
        std::string bytes;
        appendUtf8(bytes, character);
        return static_cast<int>(bytes.size());
    }
    const Glyph glyph = glyphOf(character);
    const std::string* change = switchFor(glyph);
    return 1 + (change != nullptr ? static_cast<int>(change->size()) : 0);
}

std::string GlyphEncoder::leave() const {
    return fullPicture() || alternate_ == 0 ? std::string() : rmacs_;
}

int GlyphEncoder::decodeByte(Codeset codeset, std::uint8_t byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte < 0xA0 || codeset == Codeset::kAscii || codeset == Codeset::kUtf8) {
        return -1;
    }
    if (codeset == Codeset::kLatin9) {
        for (const auto& [b, differs] : kLatin9Differs) {
            if (b == byte) {
                return static_cast<int>(differs);
            }
        }
    }
    return byte;
}

}  // namespace qr
