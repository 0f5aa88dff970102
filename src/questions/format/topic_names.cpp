#include "questions/format/topic_names.h"

#include "questions/format/source_reader.h"
#include "questions/format/text.h"

namespace qr {
namespace {

// The letters a topic's name may be made of, in any case and accented.
bool isLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7);
}

bool isSmallUtf8Letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) ||
           (c >= 0x100 && c <= 0x17F && gameLetter(c) != c && (c & 1) == 1);
}

}  // namespace

std::string foldedName(std::string_view written) {
    std::string name;
    for (const char c : gameLetters(trimmed(written))) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank) {
            name += c;
        } else if (!name.empty() && name.back() != ' ') {
            name += ' ';
        }
    }
    return name;
}

bool wordsOfLetters(std::string_view text, int mostWords) {
    int words = 0;
    bool inWord = false;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar c = characterAt(text, at);
        const bool blank = c.code == ' ' || c.code == '\t';
        if (c.length == 0 || (!blank && !isLetter(c.code))) {
            return false;
        }
        words += !blank && !inWord;
        inWord = !blank;
        at += c.length;
    }
    return words > 0 && words <= mostWords;
}

std::optional<std::string> topicOf(std::string_view comment) {
    if (comment.empty() || (comment.front() != ' ' && comment.front() != '\t')) {
        return std::nullopt;
    }
    const std::string_view name = trimmed(comment);
    bool letter = false;
    bool small = false;
    bool lettersOnly = true;
    int words = 0;
    bool inWord = false;
    for (std::size_t at = 0; at < name.size();) {
        const TextChar c = characterAt(name, at);
        if (c.length == 0 || c.code == '|') {
            return std::nullopt;
        }
        const bool blank = c.code == ' ' || c.code == '\t';
        words += !blank && !inWord;
        inWord = !blank;
        letter = letter || isLetter(c.code);
        small = small || isSmallUtf8Letter(c.code);
        lettersOnly = lettersOnly && (blank || isLetter(c.code));
        at += c.length;
    }
    const bool named = small ? lettersOnly && words <= 3 : letter;
    return named ? std::optional<std::string>(foldedName(name)) : std::nullopt;
}

}  // namespace qr
