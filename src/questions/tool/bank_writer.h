#pragma once
// Writing a bank's two files so that a reader sees the old bank or the new
// one, never half of each, and a failure leaves the old bank as it was.

#include <functional>
#include <string>
#include <vector>

#include "questions/format/record.h"

namespace qr {

// The steps of replacing a bank, in their order.
enum class WriteStep {
    makeDirectory,
    writeRecords,    // PREGUNTA's new contents under a temporary name, flushed to disk
    writeCount,      // NUMMAX's likewise
    linkOldRecords,  // the old PREGUNTA kept under a second name, to put back on failure
    moveOldRecords,  // the same by a rename, where links cannot be made (a FAT disk)
    replaceRecords,  // the new PREGUNTA renamed into place
    replaceCount,    // the new NUMMAX renamed into place: the new bank is complete
    restoreRecords,  // after a failure: the old PREGUNTA put back
};

// Asked before each step: an errno value makes the step fail with it, 0 lets
// it run. Tests put failures in where the disk will not.
using WriteFault = std::function<int(WriteStep)>;

// Writes NUMMAX and PREGUNTA into the directory (made if need be). Empty on
// success, else what went wrong, with the system's reason.
std::string writeBank(const std::string& directory, const std::vector<BankQuestion>& questions,
                      const WriteFault& fault = {});

}  // namespace qr
