#include "questions/format/text.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "i18n/messages.h"
#include "layout/wrapping/wrapping.h"
#include "screen/charset/cp437.h"

namespace qr {

std::string_view takeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}
namespace {

using namespace std::literals;

// A character as \x07 or, past ASCII, \u0085.
std::string escapedCharacter(char32_t c) {
    char text[12];
    std::snprintf(text, sizeof text, c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
    return text;
}

std::string utf8Of(char32_t character) {
    std::string out;
    appendUtf8(out, character);
    return out;
}

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// Latin-1 letters from U+00C0 on, as the game shows them; 0 where there is
// no plain letter to give (× and ÷, þ and Þ, ß).
constexpr std::u32string_view kLatin1Letters =
    U"AAAAAA\u00C6\u00C7EEEEIIIID\u00D1OOOOO\0OUUUUY\0\0"
    U"AAAAAA\u00C6\u00C7EEEEIIIID\u00D1OOOOO\0OUUUUY\0Y"sv;
// Latin Extended-A (U+0100 to U+017F) without their marks; 0 for the ligatures.
constexpr std::string_view kExtendedLetters =
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIII\0\0JJKKKLLLLLLLLLLNNNNNNNNNOOOOOO\0\0"
    "RRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS"sv;
static_assert(kLatin1Letters.size() == 64 && kExtendedLetters.size() == 128);

bool isSmallLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFF && c != 0xF7);
}

// How to write a character the game has no glyph for.
std::string insteadOfUnshowable(char32_t c) {
    switch (c) {
        case U'€':
            return tr("write EUROS");
        case U'“':
        case U'”':
        case U'„':
        case U'‟':
            return tr("write \"");
        case U'‘':
        case U'’':
        case U'‚':
        case U'‛':
            return tr("write '");
        case U'–':
        case U'—':
        case U'‒':
        case U'―':
        case U'−':
            return tr("write -");
        case U'…':
            return tr("write ...");
        case U'Œ':
        case U'œ':
            return tr("write OE");
        case U'Ĳ':
        case U'ĳ':
            return tr("write IJ");
        case U'Þ':
        case U'þ':
            return tr("write TH");
        case U'×':
            return tr("write X or POR");
        default:
            return tr("write it with other letters or leave it out");
    }
}

// How to write a character the players cannot type (c as the game shows it).
std::string insteadOfUntypeable(char32_t c) {
    const char32_t letter = gameLetter(c);
    if (letter >= 'A' && letter <= 'Z') {
        return fill(tr("write %1$s"), utf8Of(letter));
    }
    if (letter == U'Ç') {
        return tr("write C");
    }
    if (c == '-' || c == '_' || c == '/') {
        return tr("write a blank instead");
    }
    if (c < 0x80 || c == U'¿' || c == U'¡' || c == U'«' || c == U'»' || c == U'º' || c == U'ª') {
        return tr("leave it out");
    }
    return tr("the players type only A to Z, Ñ, 0 to 9 and blanks");
}

bool typeable(int code) {
    return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == ' ' ||
           code == kEnye;
}

// The line editor keeps blank to "Z" and "\\" to "`" as typed and turns "["
// into "Ñ": a player can type a hyphen, never a small letter or a "[".
bool editorKeeps(int code) {
    return (code >= ' ' && code <= 'Z') || (code >= '\\' && code <= '`') || code == kEnye;
}

// Why a character cannot stand in a text of this kind, empty when it can.
// shown is the character as the author sees it, code its code page 437 byte
// as the game will judge it (-1: none), fromSource whether an author wrote
// it in a source (where "@" is not yet "Ñ").
// The sentence names the text as what.
std::string refusal(char32_t shown, int code, TextKind kind, bool fromSource,
                    const std::string& what) {
    const std::string quoted = '"' + utf8Of(shown) + '"';
    if (shown == '\t') {
        return fill(tr("%1$s has a tab, which the game cannot show: write a blank"), what);
    }
    if (shown == '\n' || shown == '\r') {  // a cell of a spreadsheet may hold one
        return fill(tr("%1$s has a line end, which the game cannot show: write a blank"), what);
    }
    if (isControl(shown)) {
        return fill(tr("%1$s has a control character (%2$s): remove it"), what,
                    escapedCharacter(shown));
    }
    if (code < 0) {
        return fill(tr("%1$s has %2$s, which the game cannot show: %3$s"), what, quoted,
                    insteadOfUnshowable(shown));
    }
    if (code < 32 || code == 127) {  // a PC glyph such as "•", which the game prints as a control
        return fill(tr("%1$s has %2$s, which the game cannot show: leave it out"), what, quoted);
    }
    if (code == 255) {
        return fill(tr("%1$s has a no-break space: write a plain blank"), what);
    }
    if (code == '|') {
        return fill(kind == TextKind::question
                        ? tr("%1$s has \"|\", which the bank's text form uses between fields: "
                             "write \"/\" or leave it out")
                        : tr("%1$s has \"|\", which the bank's text form uses between fields: "
                             "leave it out"),
                    what);
    }
    if (fromSource && code == '@') {
        return fill(tr("%1$s has \"@\", which the game shows as \"Ñ\": write Ñ if that is meant, "
                       "or leave it out"),
                    what);
    }
    // Only a stored text can hold one: a source's letters are made capitals.
    if (kind == TextKind::question && !fromSource && isSmallLetter(shown) &&
        !(shown >= 'a' && shown <= 'z')) {
        return fill(tr("%1$s has %2$s, which the game shows as a small letter: write %3$s"), what,
                    quoted, utf8Of(gameLetter(shown)));
    }
    // A player could type a hyphen, but nobody guesses the punctuation of a
    // stored answer: those hold letters, figures and blanks only.
    if (kind == TextKind::answer && !typeable(code)) {
        return fill(tr("%1$s has %2$s, which an answer may not hold: %3$s"), what, quoted,
                    insteadOfUntypeable(shown));
    }
    if (kind == TextKind::typed && !editorKeeps(code)) {
        return fill(tr("%1$s has %2$s, which the players cannot type: %3$s"), what, quoted,
                    insteadOfUntypeable(shown));
    }
    return {};
}

}  // namespace

std::string escapedByte(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

TextChar characterAt(std::string_view text, std::size_t at) {
    const Utf8Char c = readUtf8(text.substr(at));
    if (c.status != Utf8Char::kCharacter) {
        return {};
    }
    return {c.character, c.length};
}

std::string shownUtf8(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar c = characterAt(text, at);
        if (c.length == 0) {
            out += escapedByte(static_cast<std::uint8_t>(text[at]));
            ++at;
            continue;
        }
        out +=
            isControl(c.code) ? escapedCharacter(c.code) : std::string(text.substr(at, c.length));
        at += c.length;
    }
    return out;
}

std::string shownCp437(std::string_view text) {
    std::string out;
    for (char raw : text) {
        const auto code = static_cast<std::uint8_t>(raw);
        if (code < 32 || code == 127 || code == 255) {
            out += escapedByte(code);
        } else {
            appendUtf8(out, cp437ToUnicode(code));
        }
    }
    return out;
}

char32_t gameLetter(char32_t c) {
    if (c >= 'a' && c <= 'z') {
        return c - 32;
    }
    char32_t letter = 0;
    if (c >= 0xC0 && c <= 0xFF) {
        letter = kLatin1Letters[c - 0xC0];
    } else if (c >= 0x100 && c <= 0x17F) {
        letter = static_cast<unsigned char>(kExtendedLetters[c - 0x100]);
    }
    return letter != 0 ? letter : c;
}

std::string gameLetters(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const TextChar c = characterAt(utf8, at);
        if (c.length == 0) {
            out += utf8[at++];
            continue;
        }
        appendUtf8(out, gameLetter(c.code));
        at += c.length;
    }
    return out;
}

std::string convertSourceText(std::string_view utf8, TextKind kind, const std::string& what,
                              std::vector<std::string>& problems) {
    std::string out;
    std::u32string told;  // each character is told once
    bool toldBroken = false;
    for (std::size_t at = 0; at < utf8.size();) {
        const TextChar c = characterAt(utf8, at);
        if (c.length == 0) {
            if (!toldBroken) {
                problems.push_back(
                    fill(tr("%1$s has bytes that are not UTF-8 (%2$s): save the file as UTF-8"),
                         what, escapedByte(static_cast<std::uint8_t>(utf8[at]))));
                toldBroken = true;
            }
            ++at;
            continue;
        }
        at += c.length;
        const char32_t letter = gameLetter(c.code);
        const int code = letter < 0x80 ? static_cast<int>(letter) : unicodeToCp437(letter);
        std::string why = refusal(c.code, code, kind, true, what);
        if (why.empty()) {
            out += static_cast<char>(code);
        } else if (const char32_t kind = c.code == '\r' ? '\n' : c.code;  // one line end told
                   told.find(kind) == std::u32string::npos) {
            told += kind;
            problems.push_back(std::move(why));
        }
    }
    return out;
}

void checkGameText(std::string_view text, TextKind kind, const std::string& what,
                   std::size_t longest, std::vector<std::string>& problems) {
    if (text.empty()) {
        problems.push_back(fill(tr("the %1$s is empty"), what));
        return;
    }
    if (text.size() > longest) {
        problems.push_back(fill(tr("%1$s is %2$s characters long: shorten it to %3$s"), what,
                                text.size(), longest));
    }
    if (text.front() == ' ') {
        problems.push_back(fill(tr("%1$s begins with a blank: remove it"), what));
    }
    if (text.back() == ' ') {
        problems.push_back(fill(tr("%1$s ends with a blank: remove it"), what));
    }
    if (kind == TextKind::question && text.size() <= longest) {
        if (std::string why = questionAreaProblem(text); !why.empty()) {
            problems.push_back(std::move(why));
        }
    }
    std::array<bool, 256> told{};
    for (char raw : text) {
        auto code = static_cast<std::uint8_t>(raw);
        if (told[code]) {
            continue;
        }
        told[code] = true;
        // As the game judges it: small a to z in capitals, "@" as "Ñ".
        int judged = code;
        if (code >= 'a' && code <= 'z') {
            judged = code - 32;
        } else if (code == '@') {
            judged = kEnye;
        }
        const char32_t shown = code < 32 || code == 127 ? char32_t(code) : cp437ToUnicode(code);
        std::string why = refusal(shown, judged, kind, false, what);
        if (!why.empty()) {
            problems.push_back(std::move(why));
        }
    }
}

std::string questionAreaProblem(std::string_view question) {
    // As a turn shows it: trailing blanks cut on loading.
    question = question.substr(0, question.find_last_not_of(' ') + 1);
    constexpr std::size_t kRows = std::size(kQuestionRows);
    const std::vector<WrappedRow> rows = wrappedRows(question, kQuestionWidth);
    std::vector<bool> shown(question.size(), false);
    for (std::size_t i = 0; i < std::min(rows.size(), kRows); ++i) {
        std::fill_n(shown.begin() + static_cast<long>(rows[i].from), rows[i].length, true);
    }
    std::size_t lost = 0;
    while (lost < question.size() && (shown[lost] || question[lost] == ' ')) {
        ++lost;
    }
    if (lost == question.size()) {
        return {};
    }
    const std::size_t start = question.rfind(' ', lost) + 1;  // npos + 1 is 0
    const std::string_view word = question.substr(start, question.find(' ', lost) - start);
    const auto width = static_cast<std::size_t>(kQuestionWidth);
    if (word.size() > width) {
        return fill(tr("question has a word of %1$s characters (\"%2$s\"), longer than the %3$s of "
                       "a row of the game screen: split it with a blank or shorten it"),
                    word.size(), shownCp437(word), width);
    }
    if (start + word.size() == question.size() && word.size() == width) {
        // The rule takes a last piece of exactly a row's width as too long.
        return fill(tr("question ends with a word of %1$s characters (\"%2$s\"), which the game "
                       "screen shows whole only when it is shorter than its rows of %3$s: "
                       "shorten it or split it with a blank"),
                    word.size(), shownCp437(word), width);
    }
    return fill(tr("question does not fit the %1$s rows the game screen shows a question on: "
                   "shorten it"),
                kRows);
}

}  // namespace qr
