// Any bytes as a bank's source, in its text form or as a spreadsheet saved
// as CSV or TSV: reading never crashes, every place it names is a line of
// the decoded input (by CR in a file without LF) or a row no further, no
// small letter gets through (nor into a topic's name), bytes that are not
// UTF-8 nor UTF-16 are read as Windows-1252 with a note and only then, no
// note is told twice, and a source read without
// problems holds only questions that a check of the built bank accepts and
// that come back the same through a dump and a new build.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "questions/format/source.h"
#include "questions/format/text.h"

namespace {

bool smallLetter(char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code >= 'a' && code <= 'z') || (code >= 129 && code <= 141) || code == 145 ||
           (code >= 147 && code <= 152) || (code >= 160 && code <= 164);
}

bool validUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = qr::characterAt(text, at).length;
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto form = static_cast<qr::SourceForm>(data[0] % 3);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const qr::SourceText decoded = qr::decodeSource(text);
    const std::string& utf8 = decoded.utf8;
    require(validUtf8(utf8));
    const long lines = 1 + static_cast<long>(std::count(utf8.begin(), utf8.end(), '\n'));
    const qr::SourceBank bank = qr::parseBankSource(text, form);
    const bool windows = decoded.encoding == qr::SourceEncoding::windows1252;
    const bool utf16 = decoded.encoding == qr::SourceEncoding::utf16le ||
                       decoded.encoding == qr::SourceEncoding::utf16be;
    require(utf16 || windows != validUtf8(text));
    require(windows == (std::count_if(bank.notes.begin(), bank.notes.end(), [](const auto& n) {
                            return n.find("Windows-1252") != std::string::npos;
                        }) == 1));
    for (std::size_t i = 0; i < bank.notes.size(); ++i) {
        require(std::count(bank.notes.begin(), bank.notes.end(), bank.notes[i]) == 1);
    }
    for (const std::string& topic : bank.topics) {
        require(
            std::none_of(topic.begin(), topic.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    }
    for (const qr::BankProblem& problem : bank.problems) {
        require(problem.where >= 0 && problem.where <= lines && !problem.message.empty());
    }
    for (const qr::SourceQuestion& q : bank.questions) {
        require(q.line >= 1 && q.line <= lines);
        for (const std::string* shown : {&q.question.question, &q.question.answer}) {
            require(std::none_of(shown->begin(), shown->end(), smallLetter));
        }
        for (const std::string& other : q.others) {
            require(std::none_of(other.begin(), other.end(), smallLetter));
        }
        if (bank.problems.empty()) {
            require(qr::questionProblems(q.question).empty());
            require(qr::decodeRecord(qr::encodeRecord(q.question)) == q.question);
            const qr::SourceBank again = qr::parseBankSource(qr::sourceLine(q.question));
            require(again.problems.empty() && again.questions.size() == 1 &&
                    again.questions[0].question == q.question);
        }
    }
    return 0;
}
