#include "questions/tool/bank_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "i18n/messages.h"
#include "questions/format/text.h"
#include "questions/tool/bank_directory.h"
#include "questions/tool/bank_plan.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCannotBeWritten =
    mark("%1$s: cannot be written: %2$s; the old bank is as it was");
constexpr const char* kCannotBeReplaced =
    mark("%1$s: cannot be replaced: %2$s; the old bank is as it was");

class Steps {
  public:
    explicit Steps(const WriteFault& fault) : fault_(fault) {}

    // Runs one step: 0, or the errno it failed with.
    template <class Action>
    int run(WriteStep step, Action action) {
        if (fault_) {
            if (const int injected = fault_(step); injected != 0) {
                return injected;
            }
        }
        errno = 0;
        return action() ? 0 : (errno != 0 ? errno : EIO);
    }

  private:
    const WriteFault& fault_;
};

std::string reason(int error) {
    return std::strerror(error);
}

std::string shownPath(const fs::path& path) {
    return shownUtf8(path.string());
}

bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// A leftover that stayed, and why.
struct Untidy {
    std::string name;
    int error;
};

// Every leftover but the one to keep, removed; those that stay.
std::vector<Untidy> removeLeftovers(const BankDirectory& dir, const std::string& keep = {}) {
    std::vector<Untidy> stayed;
    for (const std::string& name : dir.names()) {
        if (isLeftover(name) && name != keep && !dir.removed(name)) {
            stayed.push_back({name, errno});
        }
    }
    return stayed;
}

// Every leftover there is, as staying for the reason.
std::vector<Untidy> leftoversStaying(const BankDirectory& dir, int error) {
    std::vector<Untidy> stayed;
    for (const std::string& name : dir.names()) {
        if (isLeftover(name)) {
            stayed.push_back({name, error});
        }
    }
    return stayed;
}

// The leftovers after a plan carried out, then the plan: a plan left alone
// is carried out again to no effect.
std::vector<Untidy> tidyAfterPlan(const BankDirectory& dir) {
    std::vector<Untidy> stayed = removeLeftovers(dir, kPlanName);
    if (!dir.removed(kPlanName)) {
        stayed.push_back({kPlanName, errno});
    }
    return stayed;
}

// The plan undone first, then the leftovers: with the plan still there, a
// new file removed would read as a step taken, to be undone again.
std::vector<Untidy> tidyAfterUndo(const BankDirectory& dir) {
    if (!dir.removed(kUndoName)) {
        return leftoversStaying(dir, errno);
    }
    return removeLeftovers(dir);
}

// "3 files it left behind cannot be removed (Permission denied): a, b, c, ..."
std::string untidyText(const fs::path& dir, const std::vector<Untidy>& stayed) {
    constexpr std::size_t kNamed = 3;
    std::string names;
    for (std::size_t i = 0; i < stayed.size() && i < kNamed; ++i) {
        names += (i == 0 ? "" : ", ") + shownUtf8(stayed[i].name);
    }
    if (stayed.size() > kNamed) {
        names += ", ...";
    }
    return fill(
        trn("%1$s: %2$s file the build left behind cannot be removed (%3$s): %4$s",
            "%1$s: %2$s files the build left behind cannot be removed (%3$s): %4$s", stayed.size()),
        shownPath(dir), stayed.size(), reason(stayed.front().error), names);
}

// Whether a step has been taken: its new file is no longer under its own name.
bool taken(const BankDirectory& dir, const Replacement& r) {
    return r.made != kNone && !dir.present(r.made);
}

WriteStep replacing(const std::string& name) {
    if (name == "PREGUNTA") {
        return WriteStep::replaceRecords;
    }
    return name == "NUMMAX" ? WriteStep::replaceCount : WriteStep::replaceOthers;
}

// Step i of a plan, unless it was taken already. A removal is taken only
// while no later step on the same file is, so that the new file is never
// removed again.
int carryOutStep(const BankDirectory& dir, const Plan& plan, std::size_t i, Steps& steps) {
    const Replacement& r = plan[i];
    if (r.made != kNone) {
        return taken(dir, r)
                   ? 0
                   : steps.run(replacing(r.name), [&] { return dir.renamed(r.made, r.name); });
    }
    for (std::size_t j = i + 1; j < plan.size(); ++j) {
        if (plan[j].name == r.name && taken(dir, plan[j])) {
            return 0;
        }
    }
    return steps.run(WriteStep::removeOthers, [&] { return dir.removed(r.name); });
}

// Carries a plan out from wherever it stopped: 0, or the errno of the step
// that failed.
int carryOut(const BankDirectory& dir, const Plan& plan, Steps& steps) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (const int error = carryOutStep(dir, plan, i, steps)) {
            return error;
        }
    }
    return 0;
}

// The old file of a step taken put back: the new one removed when there was
// none. Each undoing can be done again.
int undoStep(const BankDirectory& dir, const Replacement& r, Steps& steps) {
    if (r.made != kNone && !taken(dir, r)) {
        return 0;
    }
    if (r.old == kNone) {
        return r.made == kNone ? 0
                               : steps.run(WriteStep::restore, [&] { return dir.removed(r.name); });
    }
    if (!dir.present(r.old)) {
        return 0;  // put back already
    }
    return steps.run(WriteStep::restore, [&] { return dir.renamed(r.old, r.name); });
}

// Puts back the old files of the steps taken, the last first, so that the
// bank stays whole as it goes back.
int undo(const BankDirectory& dir, const Plan& plan, Steps& steps) {
    for (auto r = plan.rbegin(); r != plan.rend(); ++r) {
        if (const int error = undoStep(dir, *r, steps)) {
            return error;
        }
    }
    return 0;
}

// "process 4332" or "process 4332, stopped", for a message; empty when the
// system does not tell.
std::string holderText(const BankDirectory& dir) {
    const auto pid = dir.lockHolder();
    if (!pid) {
        return {};
    }
    return processStopped(*pid) ? fill(tr("process %1$s, stopped"), *pid)
                                : fill(tr("process %1$s"), *pid);
}

std::string secondsText(std::chrono::seconds limit) {
    const auto n = static_cast<unsigned long>(limit.count());
    return fill(trn("%1$s second", "%1$s seconds", n), n);
}

std::string waitingText(const std::string& path, const std::string& holder,
                        std::chrono::seconds limit) {
    return holder.empty() ? fill(tr("%1$s: another build or check holds this bank; waiting for "
                                    "it, at most %2$s"),
                                 shownUtf8(path), secondsText(limit))
                          : fill(tr("%1$s: another build or check holds this bank (%2$s); "
                                    "waiting for it, at most %3$s"),
                                 shownUtf8(path), holder, secondsText(limit));
}

std::string gaveUpText(const std::string& path, const std::string& holder,
                       std::chrono::seconds limit) {
    return holder.empty()
               ? fill(tr("%1$s: another build or check still holds this bank after %2$s; "
                         "nothing is changed: try again once it ends, or wait longer with "
                         "--wait SECONDS"),
                      shownUtf8(path), secondsText(limit))
               : fill(tr("%1$s: another build or check still holds this bank after %2$s "
                         "(%3$s); nothing is changed: try again once it ends, or wait longer "
                         "with --wait SECONDS"),
                      shownUtf8(path), secondsText(limit), holder);
}

// Tries for the lock again and again, the pauses growing up to a second, until
// it is free or the time allowed has passed: 0 with the lock held, ETIMEDOUT,
// or the errno.
int retryLock(const BankDirectory& dir, const LockWait& wait) {
    using std::chrono::milliseconds;
    const milliseconds limit = wait.limit;
    milliseconds waited{0};
    milliseconds step{50};
    while (waited < limit) {
        const milliseconds pause = std::min(step, limit - waited);
        if (wait.pause) {
            wait.pause(pause);
        } else {
            std::this_thread::sleep_for(pause);
        }
        waited += pause;
        step = std::min(step * 2, milliseconds(1000));
        if (dir.tryLock()) {
            return 0;
        }
        if (errno != EWOULDBLOCK) {
            return errno;
        }
    }
    return ETIMEDOUT;
}

// Takes the directory's lock, waiting for another build or check at most
// the time allowed, and saying so at once. 0 with the lock held; ESTALE when
// the directory was removed or replaced meanwhile; ETIMEDOUT when the time
// ran out (failure says so); else the errno.
int lockDirectory(BankDirectory& dir, const std::string& path, const LockWait& wait,
                  std::string& failure) {
    if (const int error = dir.open(path)) {
        return error;
    }
    if (!dir.tryLock()) {
        if (errno != EWOULDBLOCK) {
            return errno;
        }
        if (wait.tell && wait.limit.count() > 0) {
            wait.tell(waitingText(path, holderText(dir), wait.limit));
        }
        if (const int error = retryLock(dir, wait)) {
            if (error == ETIMEDOUT) {
                failure = gaveUpText(path, holderText(dir), wait.limit);
            }
            return error;
        }
    }
    return dir.stillAt(path) ? 0 : ESTALE;
}

// Recovery with the directory's lock already held.
Recovery recoverLocked(const BankDirectory& dir, const fs::path& shown) {
    const WriteFault none;
    Steps steps(none);
    for (const bool forward : {true, false}) {
        const char* name = forward ? kPlanName : kUndoName;
        if (!dir.present(name)) {
            continue;
        }
        const PlanReading reading = readPlan(dir, name);
        if (!reading.plan) {
            return {"", reading.error != 0
                            ? fill(tr("%1$s: cannot be read: %2$s"), shownPath(shown / name),
                                   reason(reading.error))
                            : fill(tr("%1$s: is not a plan this tool wrote (%2$s): nothing is "
                                      "changed; look at it, and remove it if no build of yours "
                                      "was cut short there"),
                                   shownPath(shown / name), reading.refusal)};
        }
        const Plan& plan = *reading.plan;
        if (const int error = forward ? carryOut(dir, plan, steps) : undo(dir, plan, steps)) {
            return {"", fill(forward ? tr("%1$s: a build was cut short, and what it began cannot "
                                          "be finished: %2$s")
                                     : tr("%1$s: a build was cut short, and what it began cannot "
                                          "be undone: %2$s"),
                             shownPath(shown), reason(error))};
        }
        const std::vector<Untidy> stayed = forward ? tidyAfterPlan(dir) : tidyAfterUndo(dir);
        std::string done =
            fill(forward ? tr("%1$s: a build was cut short: its new bank is now complete")
                         : tr("%1$s: a build was cut short: the old bank is put back"),
                 shownPath(shown));
        return {stayed.empty() ? done : done + "\n" + untidyText(shown, stayed), ""};
    }
    const std::vector<std::string> names = dir.names();
    if (std::none_of(names.begin(), names.end(),
                     [](const std::string& n) { return isLeftover(n); })) {
        return {};
    }
    const std::vector<Untidy> stayed = removeLeftovers(dir);
    if (!stayed.empty()) {
        return {fill(tr("%1$s: a build was cut short, and what it left behind stays"),
                     shownPath(shown)) +
                    "\n" + untidyText(shown, stayed),
                ""};
    }
    return {
        fill(tr("%1$s: a build was cut short: what it left behind is removed"), shownPath(shown)),
        ""};
}

// The first directory on the way to dir that does not exist yet, or empty.
fs::path firstMissing(const fs::path& dir) {
    fs::path missing;
    for (fs::path p = dir; !p.empty() && !present(p); p = p.parent_path()) {
        missing = p;
        if (p == p.parent_path()) {
            break;
        }
    }
    return missing;
}

// A symbolic link on the way that points nowhere: create_directories would
// say only "File exists".
std::string danglingLink(const fs::path& dir) {
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(p, error)) && !fs::exists(fs::status(p, error))) {
            return fill(tr("%1$s: is a symbolic link to %2$s, which does not exist: make that "
                           "directory, or name another"),
                        shownPath(p), shownPath(fs::read_symlink(p, error)));
        }
        if (p == p.parent_path()) {
            break;
        }
    }
    return {};
}

// The directories a failed build made, removed again while empty.
void removeMade(const fs::path& dir, const fs::path& firstMade) {
    if (firstMade.empty()) {
        return;
    }
    for (fs::path p = dir;; p = p.parent_path()) {
        std::error_code ignored;
        fs::remove(p, ignored);  // only an empty directory goes
        if (p == firstMade || p == p.parent_path()) {
            break;
        }
    }
}

std::optional<long> storedCount(const BankDirectory& dir) {
    const auto bytes = dir.readStart("NUMMAX", 4096);
    return bytes ? leadingNumber(*bytes) : std::nullopt;
}

class BankBuild {
  public:
    BankBuild(const BankDirectory& dir, const fs::path& shown, Steps& steps, const LockWait& wait)
        : dir_(dir), shown_(shown), steps_(steps), wait_(wait) {}

    std::string run(const std::vector<BankQuestion>& questions, const OtherForms& others) {
        for (const char* name : kBankFiles) {
            if (const auto entry = dir_.entry(name); entry && S_ISDIR(entry->st_mode)) {
                return fill(tr("%1$s: cannot be replaced: %2$s; move it away, the old bank is as "
                               "it was"),
                            shownPath(shown_ / name), reason(EISDIR));
            }
        }
        std::string records;
        for (const BankQuestion& question : questions) {
            const QuestionRecord record = encodeRecord(question);
            records.append(reinterpret_cast<const char*>(record.data()), record.size());
        }
        const std::string othersBytes = othersText(others);
        if (std::string failure = writeNew("PREGUNTA", WriteStep::writeRecords, records);
            !failure.empty()) {
            return failure;
        }
        if (std::string failure =
                writeNew("NUMMAX", WriteStep::writeCount, countText(questions.size()));
            !failure.empty()) {
            return failure;
        }
        if (!othersBytes.empty()) {
            if (std::string failure = writeNew("OTRAS", WriteStep::writeOthers, othersBytes);
                !failure.empty()) {
                return failure;
            }
        }
        for (const char* name : kBankFiles) {
            if (std::string failure = keepOld(name); !failure.empty()) {
                return failure;
            }
        }
        const Plan plan = planFor(static_cast<long>(questions.size()));
        if (const int error = steps_.run(WriteStep::writePlan, [&] { return writePlan(plan); })) {
            return failed(shown_ / kPlanName, kCannotBeWritten, error);
        }
        if (const int error = carryOut(dir_, plan, steps_)) {
            return putBack(plan, error);
        }
        std::vector<Untidy> stayed;
        if (const int error = steps_.run(WriteStep::removeLeftovers, [&] {
                stayed = tidyAfterPlan(dir_);
                return true;
            })) {
            stayed = leftoversStaying(dir_, error);
        }
        if (!stayed.empty() && wait_.tell) {
            wait_.tell(untidyText(shown_, stayed));
        }
        return {};
    }

    // Whether the build failed with the old bank as it was.
    bool unchanged() const { return unchanged_; }

  private:
    // what: one of the two templates below, for the file and the reason.
    std::string failed(const fs::path& file, const char* what, int error) {
        unchanged_ = true;
        removeLeftovers(dir_);
        return fill(tr(what), shownPath(file), reason(error));
    }

    std::string writeNew(const char* name, WriteStep step, const std::string& bytes) {
        std::string made;
        if (const int error =
                steps_.run(step, [&] { return dir_.writeNew(newStem(name), bytes, made); })) {
            return failed(shown_ / name, kCannotBeWritten, error);
        }
        made_[name] = made;
        return {};
    }

    // The plan under its own name, given to the directory's owner where the
    // system lets us (root building in another's bank), so that the owner's
    // next check takes it for the writer's own.
    bool writePlan(const Plan& plan) const {
        const auto own = dir_.status();
        std::string made;
        if (!dir_.writeNew(kPlanStem, planText(plan), made,
                           own ? std::optional(own->st_uid) : std::nullopt)) {
            return false;
        }
        return dir_.renamed(made, kPlanName);
    }

    // A second name for the old file, to put it back from. A link keeps it
    // without the file ever going missing; where links cannot be made (a FAT
    // disk), a copy does.
    std::string keepOld(const char* name) {
        if (!dir_.present(name)) {
            return {};
        }
        std::string kept;
        const bool linked = steps_.run(WriteStep::linkOld, [&] {
            for (int attempt = 0; attempt < 100; ++attempt) {
                kept = oldLinkName(name, ::getpid(), attempt);
                if (dir_.linked(name, kept)) {
                    return true;
                }
                if (errno != EEXIST) {
                    return false;
                }
            }
            return false;
        }) == 0;
        if (!linked) {
            if (const int error = steps_.run(
                    WriteStep::copyOld, [&] { return dir_.copyNew(oldStem(name), name, kept); })) {
                return failed(shown_ / name, kCannotBeReplaced, error);
            }
        }
        old_[name] = kept;
        return {};
    }

    std::string madeOf(const std::string& name) const {
        const auto found = made_.find(name);
        return found == made_.end() ? kNone : found->second;
    }
    std::string oldOf(const std::string& name) const {
        const auto found = old_.find(name);
        return found == old_.end() ? kNone : found->second;
    }

    Plan planFor(long count) const {
        Plan plan;
        if (oldOf("OTRAS") != kNone) {
            plan.push_back({"OTRAS", kNone, oldOf("OTRAS")});
        }
        const Replacement records{"PREGUNTA", madeOf("PREGUNTA"), oldOf("PREGUNTA")};
        const Replacement countFile{"NUMMAX", madeOf("NUMMAX"), oldOf("NUMMAX")};
        const auto oldCount = storedCount(dir_);
        if (oldCount && count < *oldCount) {
            plan.push_back(countFile);
            plan.push_back(records);
        } else {
            plan.push_back(records);
            plan.push_back(countFile);
        }
        if (madeOf("OTRAS") != kNone) {
            plan.push_back({"OTRAS", madeOf("OTRAS"), oldOf("OTRAS")});
        }
        return plan;
    }

    // After a failed step: the old bank back, or if that fails too, the plan
    // left to be undone by the next build or check.
    std::string putBack(const Plan& plan, int error) {
        std::string file = "NUMMAX";
        for (const Replacement& r : plan) {
            if (r.made == kNone ? dir_.present(r.name) : !taken(dir_, r)) {
                file = r.name;
                break;
            }
        }
        const bool marked = dir_.renamed(kPlanName, kUndoName);
        const int undoError = marked ? undo(dir_, plan, steps_) : errno;
        if (undoError == 0) {
            dir_.removed(kUndoName);
            return failed(shown_ / file, kCannotBeReplaced, error);
        }
        return fill(tr("%1$s: cannot be replaced: %2$s; the old bank could not be put back either "
                       "(%3$s): quizroom-bank check %4$s puts it back once that is mended"),
                    shownPath(shown_ / file), reason(error), reason(undoError), shownPath(shown_));
    }

    const BankDirectory& dir_;
    fs::path shown_;  // the directory as the user named it, for messages
    Steps& steps_;
    const LockWait& wait_;
    std::map<std::string, std::string> made_, old_;  // file names by the bank's name
    bool unchanged_ = false;
};

}  // namespace

std::string writeBank(const std::string& directory, const std::vector<BankQuestion>& questions,
                      const OtherForms& others, const WriteFault& fault, const LockWait& wait) {
    Steps steps(fault);
    const fs::path dir(directory);
    if (std::string dangling = danglingLink(dir); !dangling.empty()) {
        return dangling;
    }
    const fs::path firstMade = firstMissing(dir);
    BankDirectory bank;
    for (int attempt = 0;; ++attempt) {
        if (const int error = steps.run(WriteStep::makeDirectory, [&] {
                std::error_code code;
                fs::create_directories(dir, code);
                errno = code.value();
                return !code;
            })) {
            return fill(tr("%1$s: cannot be made: %2$s"), shownUtf8(directory), reason(error));
        }
        std::string failure;
        const int error = lockDirectory(bank, directory, wait, failure);
        if (error == 0) {
            break;
        }
        if (!failure.empty()) {
            return failure;
        }
        // Removed by a build that failed while this one waited: make it again.
        if (error != ESTALE || attempt == 10) {
            return fill(tr("%1$s: cannot be locked: %2$s"), shownUtf8(directory), reason(error));
        }
    }
    if (const Recovery recovery = recoverLocked(bank, dir); !recovery.failure.empty()) {
        return recovery.failure;
    }
    BankBuild build(bank, dir, steps, wait);
    std::string failure = build.run(questions, others);
    if (build.unchanged()) {
        removeMade(dir, firstMade);
    }
    return failure;
}

Recovery recoverBank(const std::string& directory, const LockWait& wait) {
    std::error_code code;
    if (!fs::is_directory(directory, code)) {
        return {};
    }
    for (int attempt = 0;; ++attempt) {
        BankDirectory bank;
        if (const int error = bank.open(directory)) {
            return {"",
                    fill(tr("%1$s: cannot be locked: %2$s"), shownUtf8(directory), reason(error))};
        }
        // Nothing to recover needs no lock: a check may read a bank while
        // another build holds it, since every build keeps it whole.
        const std::vector<std::string> names = bank.names();
        if (std::none_of(names.begin(), names.end(),
                         [](const std::string& n) { return isLeftover(n); })) {
            return {};
        }
        std::string failure;
        const int error = lockDirectory(bank, directory, wait, failure);
        if (error == 0) {
            return recoverLocked(bank, directory);
        }
        if (!failure.empty()) {
            return {"", failure};
        }
        if (error != ESTALE || attempt == 10) {
            return {"",
                    fill(tr("%1$s: cannot be locked: %2$s"), shownUtf8(directory), reason(error))};
        }
    }
}

std::vector<std::string> bankFiles(const std::string& directory, const OtherForms& others) {
    const fs::path dir(directory);
    std::vector<std::string> files = {(dir / "NUMMAX").string(), (dir / "PREGUNTA").string()};
    if (!others.empty()) {
        files.push_back((dir / "OTRAS").string());
    }
    return files;
}

}  // namespace qr
