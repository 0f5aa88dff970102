#pragma once
// The bank's two files as the game reads them: NUMMAX, a count written as
// digits, and PREGUNTA, fixed 102-byte records of question and answer in
// code page 437, "Ñ" stored as "@". Pure: no file is opened here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qr {

constexpr std::size_t kRecordSize = 102;
constexpr std::size_t kQuestionFieldSize = 82;
constexpr std::size_t kAnswerFieldSize = 20;
// After the flag and the blank that follows it.
constexpr std::size_t kQuestionTextSize = kQuestionFieldSize - 2;
// The most questions a bank may hold: the slots of the game's draw order.
constexpr long kBankCapacity = 1500;

using QuestionRecord = std::array<std::uint8_t, kRecordSize>;

// One question in code page 437, "Ñ" as code 165, no padding.
struct BankQuestion {
    char flag = '0';
    std::string question;
    std::string answer;
    bool operator==(const BankQuestion&) const = default;
};

// Capitals for a to z, "Ñ" for "@", trailing blanks cut (a text of blanks
// keeps one): what the game makes of every stored text.
std::string normalizeText(std::string_view text);

// The number a text starts with, as the game reads NUMMAX: leading blanks and
// line ends skipped, then digits ending at a blank, comma, line end or the end
// of the text. Empty when there are no digits, when anything else follows
// them, or when there are too many to be a count.
std::optional<long> leadingNumber(std::string_view text);

QuestionRecord encodeRecord(const BankQuestion& question);
// The record's texts with their padding cut and "@" read as "Ñ"; nothing else changes.
BankQuestion decodeRecord(const QuestionRecord& record);
// The contents of NUMMAX for a bank of this many questions.
std::string countText(std::size_t count);

}  // namespace qr
