#pragma once
// Reading the question bank's two files. Every operation reports failure, so
// that a failed step can be shown to the player and tried again.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qr {

constexpr std::size_t kRecordSize = 102;
constexpr std::size_t kQuestionFieldSize = 82;
constexpr std::size_t kAnswerFieldSize = 20;

using QuestionRecord = std::array<std::uint8_t, kRecordSize>;

// One open file; closing is destruction.
class DataFile {
  public:
    virtual ~DataFile() = default;
    // The first number of a text file: leading blanks and line ends skipped,
    // the digits ending at a blank, comma or line end.
    virtual std::optional<long> readNumber() = 0;
    // Record n, counted from 1, of a file of 102-byte records.
    virtual std::optional<QuestionRecord> readRecord(long number) = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Null when the file cannot be opened for reading.
    virtual std::unique_ptr<DataFile> open(const std::string& name) = 0;
};

// The number a text starts with, as readNumber reads it: leading blanks and
// line ends skipped, then digits ending at a blank, comma, line end or the end
// of the text. Empty when there are no digits, when anything else follows
// them, or when there are too many to be a count.
std::optional<long> leadingNumber(std::string_view text);

}  // namespace qr
