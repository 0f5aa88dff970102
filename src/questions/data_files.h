#pragma once
// Reading the question bank's files. Every operation reports failure, so
// that a failed step can be shown to the player and tried again.

#include <memory>
#include <optional>
#include <string>

#include "questions/format/others.h"
#include "questions/format/record.h"

namespace qr {

// One open file; closing is destruction.
class DataFile {
  public:
    virtual ~DataFile() = default;
    // The first number of a text file: leading blanks and line ends skipped,
    // the digits ending at a blank, comma or line end.
    virtual std::optional<long> readNumber() = 0;
    // Record n, counted from 1, of a file of 102-byte records.
    virtual std::optional<QuestionRecord> readRecord(long number) = 0;
    // The other right answers of a file in the OTRAS form, by record
    // number; a bad line gives nothing, the others still count. Empty when
    // the file cannot be read, or is far larger than any OTRAS.
    virtual std::optional<OtherForms> readOthers() = 0;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // Null when the file cannot be opened for reading.
    virtual std::unique_ptr<DataFile> open(const std::string& name) = 0;
};

}  // namespace qr
