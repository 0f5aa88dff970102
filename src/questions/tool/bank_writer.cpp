#include "questions/tool/bank_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "questions/format/text.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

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

// The whole file written and flushed to the disk, or false with errno set.
bool writeFlushed(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

bool renamed(const fs::path& from, const fs::path& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: the renames are done either way
        ::close(fd);
    }
}

std::string reason(int error) {
    return std::strerror(error);
}

// The bank's files, the new ones under temporary names and the old records
// kept aside while the new ones take their place.
struct BankFiles {
    explicit BankFiles(const fs::path& dir)
        : dir(dir),
          records(dir / "PREGUNTA"),
          count(dir / "NUMMAX"),
          newRecords(dir / ".PREGUNTA.new"),
          newCount(dir / ".NUMMAX.new"),
          oldRecords(dir / ".PREGUNTA.old") {}

    void removeLeftovers() const {
        std::error_code ignored;
        for (const fs::path* file : {&newRecords, &newCount, &oldRecords}) {
            fs::remove(*file, ignored);
        }
    }
    // A failure after which the old bank is whole again.
    std::string failed(const fs::path& file, const char* what, int error) const {
        removeLeftovers();
        return shownUtf8(file.string()) + ": " + what + ": " + reason(error) +
               "; the old bank is as it was";
    }

    fs::path dir, records, count, newRecords, newCount, oldRecords;
};

// Both files whole on the disk before either name changes.
std::string writeNewFiles(const BankFiles& files, const std::vector<BankQuestion>& questions,
                          Steps& steps) {
    for (const fs::path* target : {&files.records, &files.count}) {
        std::error_code ignored;
        if (fs::is_directory(fs::symlink_status(*target, ignored))) {
            return shownUtf8(target->string()) + ": cannot be replaced: " + reason(EISDIR) +
                   "; move it away, the old bank is as it was";
        }
    }
    std::string bytes;
    for (const BankQuestion& question : questions) {
        const QuestionRecord record = encodeRecord(question);
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    if (const int error = steps.run(WriteStep::writeRecords,
                                    [&] { return writeFlushed(files.newRecords, bytes); })) {
        return files.failed(files.records, "cannot be written", error);
    }
    if (const int error = steps.run(WriteStep::writeCount, [&] {
            return writeFlushed(files.newCount, countText(questions.size()));
        })) {
        return files.failed(files.count, "cannot be written", error);
    }
    return {};
}

// The old records kept under a second name, to be put back should the count
// fail. A link keeps them without PREGUNTA ever going missing; where links
// cannot be made (a FAT disk), a rename does.
std::string keepOldRecords(const BankFiles& files, Steps& steps) {
    std::error_code ignored;
    fs::remove(files.oldRecords, ignored);  // left by a build that was cut short
    const bool linked = steps.run(WriteStep::linkOldRecords, [&] {
        return ::link(files.records.c_str(), files.oldRecords.c_str()) == 0;
    }) == 0;
    if (linked) {
        return {};
    }
    if (const int error = steps.run(WriteStep::moveOldRecords,
                                    [&] { return renamed(files.records, files.oldRecords); })) {
        return files.failed(files.records, "cannot be replaced", error);
    }
    return {};
}

// Two renames are not one atomic step: the records go first, and are put
// back if the count cannot follow them.
std::string replaceFiles(const BankFiles& files, bool hadRecords, Steps& steps) {
    if (const int error = steps.run(WriteStep::replaceRecords,
                                    [&] { return renamed(files.newRecords, files.records); })) {
        // Moved away by the rename that kept them: back they go.
        std::error_code ignored;
        if (hadRecords && !fs::exists(files.records, ignored) &&
            !renamed(files.oldRecords, files.records)) {
            return shownUtf8(files.records.string()) + ": cannot be replaced: " + reason(error) +
                   "; the old records are in " + shownUtf8(files.oldRecords.string());
        }
        return files.failed(files.records, "cannot be replaced", error);
    }
    const int error =
        steps.run(WriteStep::replaceCount, [&] { return renamed(files.newCount, files.count); });
    if (error == 0) {
        return {};
    }
    const bool restored = steps.run(WriteStep::restoreRecords, [&] {
        std::error_code removeError;
        return hadRecords ? renamed(files.oldRecords, files.records)
                          : fs::remove(files.records, removeError);
    }) == 0;
    if (restored) {
        return files.failed(files.count, "cannot be replaced", error);
    }
    std::error_code ignored;
    fs::remove(files.newCount, ignored);
    return shownUtf8(files.count.string()) + ": cannot be replaced: " + reason(error) +
           "; the old records could not be put back either" +
           (hadRecords ? ": they are in " + shownUtf8(files.oldRecords.string()) : "");
}

}  // namespace

std::string writeBank(const std::string& directory, const std::vector<BankQuestion>& questions,
                      const WriteFault& fault) {
    Steps steps(fault);
    const BankFiles files{fs::path(directory)};
    if (const int error = steps.run(WriteStep::makeDirectory, [&] {
            std::error_code code;
            fs::create_directories(files.dir, code);
            errno = code.value();
            return !code;
        })) {
        return shownUtf8(directory) + ": cannot be made: " + reason(error);
    }
    if (std::string failure = writeNewFiles(files, questions, steps); !failure.empty()) {
        return failure;
    }
    std::error_code ignored;
    const bool hadRecords = fs::exists(fs::symlink_status(files.records, ignored));
    if (hadRecords) {
        if (std::string failure = keepOldRecords(files, steps); !failure.empty()) {
            return failure;
        }
    }
    if (std::string failure = replaceFiles(files, hadRecords, steps); !failure.empty()) {
        return failure;
    }
    files.removeLeftovers();
    syncDirectory(files.dir);
    return {};
}

}  // namespace qr
