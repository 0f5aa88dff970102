#include "questions/tool/bank_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "i18n/messages.h"
#include "questions/format/text.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlan = ".quizroom-build";  // the renames of a build under way
constexpr const char* kUndo = ".quizroom-undo";   // the same, being undone
constexpr const char* kNone = "-";
constexpr std::array<const char*, 3> kBankNames = {"PREGUNTA", "NUMMAX", "OTRAS"};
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

void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: what it orders is done either way
        ::close(fd);
    }
}

// The renames and removals keep their order on the disk, not only in the
// system's memory.
bool renamed(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    syncDirectory(to.parent_path());
    return true;
}

bool removed(const fs::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    syncDirectory(path.parent_path());
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The bytes whole on the disk under a new name of its own beginning with
// stem (no other build can take it), or false with errno set.
bool writeTemporary(const fs::path& dir, const std::string& stem, const std::string& bytes,
                    fs::path& made) {
    std::string pattern = (dir / (stem + "XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    made = pattern;
    const bool written = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(pattern.c_str());
        errno = written ? errno : error;
        return false;
    }
    return true;
}

// A regular file's bytes: a FIFO or a device in the bank's place would block
// the build or never end.
std::optional<std::string> fileBytes(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        errno = error ? error.value() : EINVAL;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return in.bad() ? std::nullopt : std::optional(std::move(bytes));
}

// A file name of ours in the bank's directory: a temporary file, a kept old
// file or a plan.
bool isLeftover(const std::string& name) {
    for (const char* bank : kBankNames) {
        if (name.rfind('.' + std::string(bank) + ".", 0) == 0) {
            return true;
        }
    }
    return name.rfind(kPlan, 0) == 0 || name.rfind(kUndo, 0) == 0;
}

// One step of a plan: the bank's file `name` replaced by `made` (kNone: just
// removed), the old one kept as `old` (kNone: there was none).
struct Replacement {
    std::string name, made, old;
};
using Plan = std::vector<Replacement>;

std::string planText(const Plan& plan) {
    std::string out;
    for (const Replacement& r : plan) {
        out += r.name + " " + r.made + " " + r.old + "\n";
    }
    return out;
}

std::optional<Plan> readPlan(const fs::path& path) {
    const auto bytes = fileBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    std::istringstream lines(*bytes);
    Plan plan;
    for (Replacement r; lines >> r.name >> r.made >> r.old;) {
        plan.push_back(r);
    }
    return plan;
}

// Whether a step has been taken: its new file is no longer under its own name.
bool taken(const fs::path& dir, const Replacement& r) {
    return r.made != kNone && !present(dir / r.made);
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
int carryOutStep(const fs::path& dir, const Plan& plan, std::size_t i, Steps& steps) {
    const Replacement& r = plan[i];
    const fs::path target = dir / r.name;
    if (r.made != kNone) {
        return taken(dir, r)
                   ? 0
                   : steps.run(replacing(r.name), [&] { return renamed(dir / r.made, target); });
    }
    for (std::size_t j = i + 1; j < plan.size(); ++j) {
        if (plan[j].name == r.name && taken(dir, plan[j])) {
            return 0;
        }
    }
    return steps.run(WriteStep::removeOthers, [&] { return removed(target); });
}

// Carries a plan out from wherever it stopped: 0, or the errno of the step
// that failed.
int carryOut(const fs::path& dir, const Plan& plan, Steps& steps) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (const int error = carryOutStep(dir, plan, i, steps)) {
            return error;
        }
    }
    return 0;
}

// The old file of a step taken put back: the new one removed when there was
// none. Each undoing can be done again.
int undoStep(const fs::path& dir, const Replacement& r, Steps& steps) {
    const fs::path target = dir / r.name;
    if (r.made != kNone && !taken(dir, r)) {
        return 0;
    }
    if (r.old == kNone) {
        return r.made == kNone ? 0 : steps.run(WriteStep::restore, [&] { return removed(target); });
    }
    if (!present(dir / r.old)) {
        return 0;  // put back already
    }
    return steps.run(WriteStep::restore, [&] { return renamed(dir / r.old, target); });
}

// Puts back the old files of the steps taken, the last first, so that the
// bank stays whole as it goes back.
int undo(const fs::path& dir, const Plan& plan, Steps& steps) {
    for (auto r = plan.rbegin(); r != plan.rend(); ++r) {
        if (const int error = undoStep(dir, *r, steps)) {
            return error;
        }
    }
    return 0;
}

// Every file of ours but the plan to keep.
void removeLeftovers(const fs::path& dir, const fs::path& keep = {}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (isLeftover(entry.path().filename().string()) && entry.path() != keep) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

// The directory's lock, held while the object lives. The lock is on the
// directory itself, so that it leaves no file behind.
class DirectoryLock {
  public:
    DirectoryLock() = default;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    // 0, or the errno; ESTALE when the directory was removed or replaced
    // while this waited for it.
    int lock(const fs::path& dir) {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            return errno;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                return errno;
            }
        }
        struct stat held {};
        struct stat now {};
        if (::fstat(fd_, &held) != 0 || ::stat(dir.c_str(), &now) != 0 ||
            held.st_ino != now.st_ino || held.st_dev != now.st_dev) {
            return ESTALE;
        }
        return 0;
    }

  private:
    int fd_ = -1;
};

// Recovery with the directory's lock already held.
Recovery recoverLocked(const fs::path& dir) {
    const WriteFault none;
    Steps steps(none);
    for (const bool forward : {true, false}) {
        const fs::path planPath = dir / (forward ? kPlan : kUndo);
        if (!present(planPath)) {
            continue;
        }
        const auto plan = readPlan(planPath);
        if (!plan) {
            return {"", fill(tr("%1$s: cannot be read: %2$s"), shownPath(planPath), reason(errno))};
        }
        if (const int error = forward ? carryOut(dir, *plan, steps) : undo(dir, *plan, steps)) {
            return {"", fill(forward ? tr("%1$s: a build was cut short, and what it began cannot "
                                          "be finished: %2$s")
                                     : tr("%1$s: a build was cut short, and what it began cannot "
                                          "be undone: %2$s"),
                             shownPath(dir), reason(error))};
        }
        // Leftovers after a plan carried out, before a plan undone: each
        // needs what the other removes.
        if (forward) {
            removeLeftovers(dir, planPath);
            removed(planPath);
        } else {
            removed(planPath);
            removeLeftovers(dir);
        }
        return {fill(forward ? tr("%1$s: a build was cut short: its new bank is now complete")
                             : tr("%1$s: a build was cut short: the old bank is put back"),
                     shownPath(dir)),
                ""};
    }
    bool found = false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        found = found || isLeftover(entry.path().filename().string());
    }
    if (!found) {
        return {};
    }
    removeLeftovers(dir);
    return {fill(tr("%1$s: a build was cut short: what it left behind is removed"), shownPath(dir)),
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

std::optional<long> storedCount(const fs::path& count) {
    const auto bytes = fileBytes(count);
    return bytes ? leadingNumber(bytes->substr(0, 4096)) : std::nullopt;
}

class BankBuild {
  public:
    BankBuild(const fs::path& dir, Steps& steps) : dir_(dir), steps_(steps) {}

    std::string run(const std::vector<BankQuestion>& questions, const OtherForms& others) {
        for (const char* name : kBankNames) {
            std::error_code ignored;
            if (fs::is_directory(fs::symlink_status(dir_ / name, ignored))) {
                return fill(tr("%1$s: cannot be replaced: %2$s; move it away, the old bank is as "
                               "it was"),
                            shownPath(dir_ / name), reason(EISDIR));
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
        for (const char* name : kBankNames) {
            if (std::string failure = keepOld(name); !failure.empty()) {
                return failure;
            }
        }
        const Plan plan = planFor(static_cast<long>(questions.size()));
        fs::path planMade;
        if (const int error = steps_.run(WriteStep::writePlan, [&] {
                return writeTemporary(dir_, std::string(kPlan) + ".", planText(plan), planMade) &&
                       renamed(planMade, dir_ / kPlan);
            })) {
            return failed(dir_ / kPlan, kCannotBeWritten, error);
        }
        if (const int error = carryOut(dir_, plan, steps_)) {
            return putBack(plan, error);
        }
        removeLeftovers(dir_, dir_ / kPlan);
        removed(dir_ / kPlan);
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
        fs::path made;
        if (const int error = steps_.run(step, [&] {
                return writeTemporary(dir_, '.' + std::string(name) + ".new-", bytes, made);
            })) {
            return failed(dir_ / name, kCannotBeWritten, error);
        }
        made_[name] = made.filename().string();
        return {};
    }

    // A second name for the old file, to put it back from. A link keeps it
    // without the file ever going missing; where links cannot be made (a FAT
    // disk), a copy does.
    std::string keepOld(const char* name) {
        const fs::path file = dir_ / name;
        if (!present(file)) {
            return {};
        }
        fs::path kept;
        const bool linked = steps_.run(WriteStep::linkOld, [&] {
            for (int attempt = 0; attempt < 100; ++attempt) {
                kept = dir_ / ('.' + std::string(name) + ".old-" + std::to_string(::getpid()) +
                               "-" + std::to_string(attempt));
                if (::link(file.c_str(), kept.c_str()) == 0) {
                    return true;
                }
                if (errno != EEXIST) {
                    return false;
                }
            }
            return false;
        }) == 0;
        if (!linked) {
            if (const int error = steps_.run(WriteStep::copyOld, [&] {
                    const auto bytes = fileBytes(file);
                    return bytes &&
                           writeTemporary(dir_, '.' + std::string(name) + ".old-", *bytes, kept);
                })) {
                return failed(file, kCannotBeReplaced, error);
            }
        }
        old_[name] = kept.filename().string();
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
        const auto oldCount = storedCount(dir_ / "NUMMAX");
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
            if (r.made == kNone ? present(dir_ / r.name) : !taken(dir_, r)) {
                file = r.name;
                break;
            }
        }
        const bool marked = renamed(dir_ / kPlan, dir_ / kUndo);
        const int undoError = marked ? undo(dir_, plan, steps_) : errno;
        if (undoError == 0) {
            removed(dir_ / kUndo);
            return failed(dir_ / file, kCannotBeReplaced, error);
        }
        return fill(tr("%1$s: cannot be replaced: %2$s; the old bank could not be put back either "
                       "(%3$s): quizroom-bank check %4$s puts it back once that is mended"),
                    shownPath(dir_ / file), reason(error), reason(undoError), shownPath(dir_));
    }

    fs::path dir_;
    Steps& steps_;
    std::map<std::string, std::string> made_, old_;  // file names by the bank's name
    bool unchanged_ = false;
};

}  // namespace

std::string writeBank(const std::string& directory, const std::vector<BankQuestion>& questions,
                      const OtherForms& others, const WriteFault& fault) {
    Steps steps(fault);
    const fs::path dir(directory);
    if (std::string dangling = danglingLink(dir); !dangling.empty()) {
        return dangling;
    }
    const fs::path firstMade = firstMissing(dir);
    std::optional<DirectoryLock> lock;
    for (int attempt = 0;; ++attempt) {
        if (const int error = steps.run(WriteStep::makeDirectory, [&] {
                std::error_code code;
                fs::create_directories(dir, code);
                errno = code.value();
                return !code;
            })) {
            return fill(tr("%1$s: cannot be made: %2$s"), shownUtf8(directory), reason(error));
        }
        const int error = lock.emplace().lock(dir);
        if (error == 0) {
            break;
        }
        // Removed by a build that failed while this one waited: make it again.
        if (error != ESTALE || attempt == 10) {
            return fill(tr("%1$s: cannot be locked: %2$s"), shownUtf8(directory), reason(error));
        }
    }
    if (const Recovery recovery = recoverLocked(dir); !recovery.failure.empty()) {
        return recovery.failure;
    }
    BankBuild build(dir, steps);
    std::string failure = build.run(questions, others);
    if (build.unchanged()) {
        removeMade(dir, firstMade);
    }
    return failure;
}

Recovery recoverBank(const std::string& directory) {
    const fs::path dir(directory);
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        return {};
    }
    DirectoryLock lock;
    if (const int code = lock.lock(dir); code != 0) {
        return {"", fill(tr("%1$s: cannot be locked: %2$s"), shownUtf8(directory), reason(code))};
    }
    return recoverLocked(dir);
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
