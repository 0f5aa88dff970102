#pragma once
// A question bank as people write it (a UTF-8 text, one question a line) and
// as the game reads it (NUMMAX and PREGUNTA), with the checks that keep a
// bank fit to play: what the bank tool is made of.
//
// Source format:  FLAG|QUESTION|ANSWER
//   FLAG      one digit: 0 normal, 1-9 the question needs paper and pencil
//   QUESTION  1 to 80 characters of code page 437, no control characters
//   ANSWER    1 to 20 characters the game's keyboard can type: A-Z, 0-9,
//             blank and Ñ
// Lines starting with "#" are comments, blank lines are ignored, "|" cannot
// appear in a text and "Ñ" is written as itself (the records hold "@").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questions/data_files.h"

namespace qr {

constexpr std::size_t kQuestionTextSize = kQuestionFieldSize - 2;  // after the flag and a blank

// One question in code page 437, "Ñ" as code 165, no padding.
struct BankQuestion {
    char flag = '0';
    std::string question;
    std::string answer;
    bool operator==(const BankQuestion&) const = default;
};

// Something wrong, at a source line or a record number (0: the whole bank).
struct BankProblem {
    long where = 0;
    std::string message;
};

struct SourceBank {
    std::vector<BankQuestion> questions;
    std::vector<long> lines;  // the source line of each question
    std::vector<BankProblem> problems;
};

// Reads a source text, reporting every line that is not a good question.
SourceBank parseBankSource(std::string_view utf8);
// What keeps one question from being played as written: texts too long,
// empty, with blanks at an end, or with characters that cannot be shown
// (question) or typed (answer), a flag that is not a digit.
std::vector<std::string> questionProblems(const BankQuestion& question);
// Every question whose text (as the game shows it) repeats an earlier one;
// where[i] is the number of questions[i], a "line" or a "record" (the unit).
std::vector<BankProblem> repeatedQuestions(const std::vector<BankQuestion>& questions,
                                           const std::vector<long>& where, const std::string& unit);
// Why a question cannot be written as a source line, if it cannot.
std::optional<std::string> sourceLineProblem(const BankQuestion& question);

QuestionRecord encodeRecord(const BankQuestion& question);
// The record's texts with their padding cut and "@" read as "Ñ"; nothing else changes.
BankQuestion decodeRecord(const QuestionRecord& record);
// The question as a source line, UTF-8, with its line end.
std::string sourceLine(const BankQuestion& question);
// The contents of NUMMAX for a bank of this many questions.
std::string countText(std::size_t count);

// A bank read back from its two files.
struct StoredBank {
    std::vector<BankQuestion> questions;
    // Why the files could not be read whole (an empty count file, records
    // missing, ...); the questions before the trouble are kept.
    std::vector<std::string> failures;
};
StoredBank readBank(FileSystem& files, const std::string& countName, const std::string& bankName);

// Writes NUMMAX and PREGUNTA into the directory (made if need be); each file
// is written under a temporary name and then renamed, so a reader never
// sees half a bank. Empty on success, else what went wrong.
std::string writeBank(const std::string& directory, const std::vector<BankQuestion>& questions);

}  // namespace qr
