#include "screen/charset/cp437.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace qr {
namespace {

constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The well-formed UTF-8 sequences by their lead byte: how many bytes follow,
// and the range the first of them must be in (the others are 80 to BF).
struct Utf8Form {
    std::uint8_t firstLead;
    std::uint8_t lastLead;
    std::size_t following;
    std::uint8_t low;
    std::uint8_t high;
};
constexpr std::array<Utf8Form, 8> kUtf8Forms = {{
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},  // no overlong three-byte forms
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F},  // no surrogates
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF},  // no overlong four-byte forms
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F},  // nothing past U+10FFFF
}};

const std::unordered_map<char32_t, std::uint8_t>& reverseTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, std::uint8_t> map;
        for (int code = 255; code >= 1; --code) {
            map[cp437ToUnicode(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
        }
        return map;
    }();
    return table;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) {
    if (code == 0) {
        return U' ';
    }
    if (code < 32) {
        return kLow[code];
    }
    if (code == 127) {
        return 0x2302;
    }
    if (code < 128) {
        return code;
    }
    return kHigh[code - 128];
}

int unicodeToCp437(char32_t character) {
    if (character < 128 && character >= 32 && character != 127) {
        return static_cast<int>(character);
    }
    const auto& table = reverseTable();
    auto found = table.find(character);
    return found == table.end() ? -1 : found->second;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    return out;
}

Utf8Char readUtf8(std::string_view bytes) {
    if (bytes.empty()) {
        return {Utf8Char::kTruncated};
    }
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    if (lead < 0x80) {
        return {Utf8Char::kCharacter, lead, 1};
    }
    const auto form = std::find_if(kUtf8Forms.begin(), kUtf8Forms.end(), [lead](const Utf8Form& f) {
        return lead >= f.firstLead && lead <= f.lastLead;
    });
    if (form == kUtf8Forms.end()) {
        return {Utf8Char::kInvalid, 0, 1};  // a continuation byte, C0, C1, F5 to FF
    }
    char32_t character = lead & (0x3F >> form->following);
    for (std::size_t i = 1; i <= form->following; ++i) {
        if (i == bytes.size()) {
            return {Utf8Char::kTruncated, 0, i};
        }
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        const std::uint8_t low = i == 1 ? form->low : 0x80;
        const std::uint8_t high = i == 1 ? form->high : 0xBF;
        if (next < low || next > high) {
            return {Utf8Char::kInvalid, 0, i};
        }
        character = (character << 6) | (next & 0x3F);
    }
    return {Utf8Char::kCharacter, character, form->following + 1};
}

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const Utf8Char read = readUtf8(text);
        text.remove_prefix(read.length);
        if (read.status != Utf8Char::kCharacter) {
            out += '?';
            continue;
        }
        const char32_t c = read.character;
        if (c < 32 || c == 127) {
            out += static_cast<char>(c);  // control bytes pass through unchanged
            continue;
        }
        const int code = unicodeToCp437(c);
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

}  // namespace qr
