#pragma once
// Reading a bank's files from disk for the bank tool: a source whole, and a
// stored bank's NUMMAX, PREGUNTA and OTRAS as the game reads them. Only regular
// files are read, and never more than a bank can need, so that a FIFO or a
// device named by mistake neither blocks nor fills the memory.

#include <cstddef>
#include <string>
#include <vector>

#include "questions/format/others.h"
#include "questions/format/record.h"

namespace qr {

// Far more than any source of a full bank, comments and other answers included.
constexpr std::size_t kLargestSource = std::size_t{4} << 20;

struct FileText {
    std::string bytes;
    std::string failure;  // why the file could not be read, with the system's reason
};
// The whole file, refused when it is not a regular file or is larger than limit.
FileText readSourceFile(const std::string& path, std::size_t limit = kLargestSource);

// A bank read back from its files.
struct StoredBank {
    std::vector<BankQuestion> questions;
    OtherForms others;  // of the good lines of OTRAS, for records the count holds
    // Why the files could not be read whole (an empty count file, records
    // missing, more records than the count, a bad line in OTRAS, ...); the
    // questions before the trouble are kept.
    std::vector<std::string> failures;
    // What the game reads otherwise than a build wrote it, though it can
    // play it: records beyond the count, lines of OTRAS it passes over.
    std::vector<std::string> disagreements;
};
StoredBank readStoredBank(const std::string& directory);

}  // namespace qr
