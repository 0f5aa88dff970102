/*
 * Turns a stored question from code page 437 into a UTF-8 line of the text form, with one test,
 * needsEscape, deciding both which bytes sourceLine writes as escapes and which ones
 * sourceLineProblem reports.
 */
#include "questions/format/source_line.h"

#include "i18n/messages.h"
#include "questions/format/text.h"
#include "screen/charset/cp437.h"

namespace qr {
namespace {

// A byte a line of the text form cannot hold as itself.
bool needsEscape(char c) {
    // Unsigned first: where char is signed, a byte from 128 up would be negative and count as less
    // than 32.
    const auto code = static_cast<std::uint8_t>(c);
    return code < 32 || code == 127 || code == 255 || c == '|';
}

std::string sourceText(std::string_view cp437Text) {
    std::string out;
    for (char c : cp437Text) {
        if (needsEscape(c)) {
            out += escapedByte(static_cast<std::uint8_t>(c));
        } else {
            appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
        }
    }
    return out;
}

}  // namespace

std::string sourceLine(const BankQuestion& question, const std::vector<std::string>& others) {
    // The flag is escaped too, so that a stored flag of "|" comes out as \x7C and adds no field.
    std::string line = sourceText(std::string(1, question.flag)) + "|" +
                       sourceText(question.question) + "|" + sourceText(question.answer);
    for (const std::string& other : others) {
        line += '|' + sourceText(other);
    }
    return line + "\n";
}

std::optional<std::string> sourceLineProblem(const BankQuestion& question) {
    if (question.flag < '0' || question.flag > '9') {
        return fill(tr("flag \"%1$s\" is not a digit 0-9"),
                    shownCp437(std::string(1, question.flag)));
    }
    // Question before answer, and only the first such byte is told.
    for (const std::string* text : {&question.question, &question.answer}) {
        for (char c : *text) {
            if (needsEscape(c)) {
                return fill(tr("has a character a source line cannot hold, written as %1$s"),
                            sourceText(std::string(1, c)));
            }
        }
    }
    return std::nullopt;
}

}  // namespace qr
