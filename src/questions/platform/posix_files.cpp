/*
 * Opens the bank's files by name and reads them with positioned reads. A name passes through drive
 * resolution and a regular-file check, and the resulting descriptor is handed to a data file
 * object that owns it. That object also keeps the resolved path, so a read that fails can drop the
 * descriptor and the next one opens the path again. The remaining functions work on paths alone:
 * they correct a prefix that lacks its slash and find the directory of the installed bank.
 */
#include "questions/platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifndef QUIZROOM_DATADIR
#define QUIZROOM_DATADIR "/usr/local/share/quizroom"
#endif

namespace qr {
namespace {

// Regular files only: a FIFO or a device under the data prefix would block
// the game or feed it endless bytes.
int openForReading(const std::string& path) {
    if (path.empty()) {
        return -1;
    }
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer, so the type
    // check below is reached. The check uses the descriptor, not the path, so the file tested is
    // the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to size bytes at offset; fewer only at the end of the file. -1 on error.
long readAt(int fd, char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        // A short read is continued: if 60 of 100 bytes arrive, the next call asks for 40 at
        // offset + 60.
        const ssize_t got =
            ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

// Owns fd_, which is -1 while closed; a copy would close the same descriptor twice.
class PosixDataFile : public DataFile {
  public:
    PosixDataFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixDataFile() override { closeFile(); }
    PosixDataFile(const PosixDataFile&) = delete;
    PosixDataFile& operator=(const PosixDataFile&) = delete;

    std::optional<long> readNumber() override {
        // A count file is a line; anything past this much cannot hold its number.
        constexpr std::size_t kLongestCountText = 4096;
        std::string text(kLongestCountText, '\0');
        const long got = reopened() ? readAt(fd_, text.data(), text.size(), 0) : -1;
        if (got < 0) {
            return failed<long>();
        }
        // Cuts off the unread zero padding before the text is parsed.
        text.resize(static_cast<std::size_t>(got));
        return leadingNumber(text);
    }

    std::optional<QuestionRecord> readRecord(long number) override {
        constexpr long kHighestRecord = 1'000'000;  // keeps the offset arithmetic small
        if (number < 1 || number > kHighestRecord || !reopened()) {
            return failed<QuestionRecord>();
        }
        QuestionRecord record{};
        // Records are numbered from 1, so record 3 starts at 2 * kRecordSize.
        const off_t offset = static_cast<off_t>(number - 1) * static_cast<off_t>(kRecordSize);
        // A record cut short by the end of the file counts as a failure, never as a half-filled
        // result.
        if (readAt(fd_, reinterpret_cast<char*>(record.data()), kRecordSize, offset) !=
            static_cast<long>(kRecordSize)) {
            return failed<QuestionRecord>();
        }
        return record;
    }

    std::optional<OtherForms> readOthers() override {
        // The extra byte tells a file of exactly kLargestOthers bytes, which is accepted, from a
        // longer one, which is refused.
        std::string text(kLargestOthers + 1, '\0');
        const long got = reopened() ? readAt(fd_, text.data(), text.size(), 0) : -1;
        if (got < 0 || static_cast<std::size_t>(got) > kLargestOthers) {
            return failed<OtherForms>();
        }
        text.resize(static_cast<std::size_t>(got));
        return parseOthers(text).forms;
    }

  private:
    // After a failure the file is opened afresh for the retry, so a bank the
    // player has replaced meanwhile (a new file under the same name) is read,
    // not the old one still held open.
    template <class T>
    std::optional<T> failed() {
        closeFile();
        return std::nullopt;
    }
    bool reopened() {
        if (fd_ < 0) {
            fd_ = openForReading(path_);
        }
        return fd_ >= 0;
    }
    void closeFile() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    int fd_;
    std::string path_;
};

}  // namespace

PosixFileSystem::PosixFileSystem(std::string driveDirectory)
    : driveDirectory_(std::move(driveDirectory)) {}

// With drive directory "/bank", "A:NUMMAX" becomes "/bank/NUMMAX" and "A:" the directory itself.
// Another drive letter gives an empty path, which openForReading refuses.
std::string PosixFileSystem::resolve(const std::string& name) const {
    const bool onDrive =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    if (!onDrive) {
        return name;
    }
    if (name[0] != 'A' && name[0] != 'a') {
        return {};
    }
    const std::string rest = name.substr(2);
    if (rest.empty()) {
        return driveDirectory_;
    }
    if (driveDirectory_.empty()) {
        return rest;
    }
    return driveDirectory_ + "/" + rest;
}

std::unique_ptr<DataFile> PosixFileSystem::open(const std::string& name) {
    std::string path = resolve(name);
    const int fd = openForReading(path);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<PosixDataFile>(fd, std::move(path));
}

// Prefixes are joined to file names as they stand, so "banks" would look for "banksNUMMAX". Only
// if that is absent and "banks/NUMMAX" exists is "banks/" returned; an empty result means no
// correction.
std::string PosixFileSystem::directoryMeant(const std::string& prefix) const {
    if (prefix.empty() || prefix.back() == '/') {
        return {};
    }
    struct stat info {};
    auto exists = [&](const std::string& name) {
        const std::string path = resolve(name);
        return !path.empty() && ::stat(path.c_str(), &info) == 0;
    };
    const std::string directory = resolve(prefix);
    const bool isDirectory =
        !directory.empty() && ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!isDirectory || exists(prefix + "NUMMAX") || !exists(prefix + "/NUMMAX")) {
        return {};
    }
    return prefix + "/";
}

std::string installedBankDirectory() {
    return QUIZROOM_DATADIR;
}

std::string findBundledBank(const std::string& executablePath) {
    namespace fs = std::filesystem;
    if (!executablePath.empty()) {
        // "/opt/q/bin/game" leads to "/opt/q/share/quizroom".
        const fs::path beside =
            (fs::path(executablePath).parent_path() / ".." / "share" / "quizroom")
                .lexically_normal();
        std::error_code error;
        if (fs::is_directory(beside, error)) {
            return beside.string();
        }
    }
    return installedBankDirectory();
}

std::string runningExecutable() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    // An unreadable link gives an empty path, for which findBundledBank goes straight to the
    // installed directory.
    return error ? std::string() : path.string();
}

}  // namespace qr
