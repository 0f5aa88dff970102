#pragma once
// Writing a bank's files so that a reader finds a whole bank at every moment
// and a failure leaves the old bank as it was.
//
// The new files are written whole under temporary names first. A plan of the
// renames is then put beside them, and the renames follow in an order that
// keeps the bank playable throughout: the old OTRAS out of the way (its forms
// belong to the old records), then PREGUNTA before NUMMAX when the count
// grows, NUMMAX first when it shrinks (the game then reads a part of one bank,
// never records beyond the count), and the new OTRAS last. A build cut short
// after the plan is finished by the next build or check; one cut short before
// it leaves only temporary files, which are removed. Builds into one
// directory take turns: each holds a lock on the directory throughout, and
// one that finds the lock held says so at once and waits a bounded time.
//
// Every name is taken relative to the directory's descriptor and no symbolic
// link in it is followed; a plan names only the bank's files and the
// writer's own leftovers (bank_plan.h).

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "questions/format/others.h"
#include "questions/format/record.h"

namespace qr {

// The steps of replacing a bank, in their order.
enum class WriteStep {
    makeDirectory,
    writeRecords,     // PREGUNTA's new contents under a temporary name, flushed to disk
    writeCount,       // NUMMAX's likewise
    writeOthers,      // OTRAS's likewise, when there are other forms
    linkOld,          // each old file kept under a second name, to put back on failure
    copyOld,          // the same by a copy, where links cannot be made (a FAT disk)
    writePlan,        // the renames to come: from here a build cut short is finished
    removeOthers,     // the old OTRAS out of the way
    replaceRecords,   // the new PREGUNTA renamed into place
    replaceCount,     // the new NUMMAX renamed into place
    replaceOthers,    // the new OTRAS renamed into place: the new bank is complete
    removeLeftovers,  // the kept old files and the plan removed: the build is over
    restore,          // after a failure: each old file put back
};

// Asked before each step: an errno value makes the step fail with it, 0 lets
// it run. Tests put failures in where the disk will not.
using WriteFault = std::function<int(WriteStep)>;

// How a writer waits for the directory's lock while another build or check
// holds it, and what it says meanwhile.
struct LockWait {
    static constexpr std::chrono::seconds kDefault{20};
    std::chrono::seconds limit = kDefault;  // then it gives up, having changed nothing
    // Told at once: that another holds the bank (with its process when the
    // system tells), and what a build could not tidy away. Empty: not told.
    std::function<void(const std::string&)> tell;
    // One pause between two tries for the lock; empty: the system's sleep.
    // Tests count the time waited with it.
    std::function<void(std::chrono::milliseconds)> pause;
};

// Writes NUMMAX, PREGUNTA and, when any question has other forms, OTRAS into
// the directory (made if need be); a stale OTRAS goes. Leftovers of a build
// cut short are dealt with first. Empty on success, else what went wrong,
// with the system's reason.
std::string writeBank(const std::string& directory, const std::vector<BankQuestion>& questions,
                      const OtherForms& others = {}, const WriteFault& fault = {},
                      const LockWait& wait = {});

// The files writeBank leaves as the bank in the directory, as paths, in the
// order a reader wants them: NUMMAX, PREGUNTA and, when there are other
// forms, OTRAS. What a caller copies or serves of a bank it had written.
std::vector<std::string> bankFiles(const std::string& directory, const OtherForms& others);

// What was found of a build cut short in the directory and done about it.
struct Recovery {
    std::string done;     // empty when there was nothing to do
    std::string failure;  // empty unless it could not be done
};
// Finishes a build cut short after its plan, or removes the leftovers of one
// cut short before, holding the directory's lock while it does; a directory
// with nothing to recover is not locked. A plan that is not the writer's own
// is refused whole, and nothing is changed. A directory that does not exist
// has nothing to recover.
Recovery recoverBank(const std::string& directory, const LockWait& wait = {});

}  // namespace qr
