#include "questions/format/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "i18n/messages.h"
#include "questions/format/text.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

// Opens a regular file for reading without waiting on it: a FIFO with no
// writer would otherwise block the open itself.
int openRegular(const std::string& path, std::string& failure, off_t* size = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        failure = fill(tr("cannot be opened: %1$s"), std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        failure = fill(tr("cannot be read: %1$s"), std::strerror(errno));
    } else if (S_ISDIR(info.st_mode)) {
        failure = tr("is a directory, not a file");
    } else if (!S_ISREG(info.st_mode)) {
        failure = tr("is not a regular file (a FIFO, a device or a socket): name a file on disk");
    } else {
        if (size != nullptr) {
            *size = info.st_size;
        }
        return fd;
    }
    ::close(fd);
    return -1;
}

// Up to limit bytes from the start; false with the system's reason on an error.
bool readUpTo(int fd, std::size_t limit, std::string& out, std::string& failure) {
    // Grown as it is read, not reserved whole: the limit may be far above the file.
    out.clear();
    char chunk[1 << 16];
    while (out.size() < limit) {
        const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, limit - out.size()));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = fill(tr("cannot be read: %1$s"), std::strerror(errno));
            return false;
        }
        if (got == 0) {
            break;
        }
        out.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

// A file's first limit bytes; the failure is prefixed with the file's path.
bool readFile(const std::string& path, std::size_t limit, std::string& out, std::string& failure) {
    const int fd = openRegular(path, failure);
    const bool read = fd >= 0 && readUpTo(fd, limit, out, failure);
    if (fd >= 0) {
        ::close(fd);
    }
    if (!read) {
        failure = shownUtf8(path) + ": " + failure;
    }
    return read;
}

// OTRAS, when there is one: what the game will take of it, and what it
// will pass over.
void readStoredOthers(const std::string& directory, long count, StoredBank& bank) {
    const std::string name = (std::filesystem::path(directory) / "OTRAS").string();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
        return;
    }
    std::string text;
    std::string failure;
    if (!readFile(name, kLargestOthers + 1, text, failure)) {
        bank.disagreements.push_back(
            fill(tr("%1$s: the game plays without its other answers"), failure));
        return;
    }
    if (text.size() > kLargestOthers) {
        bank.disagreements.push_back(
            fill(tr("%1$s: is far larger than any OTRAS: the game plays without its other answers"),
                 shownUtf8(name)));
        return;
    }
    OthersFile file = parseOthers(text);
    for (const long line : file.badLines) {
        bank.disagreements.push_back(
            fill(tr("%1$s:%2$s: is not a record number and one to eight forms a player can type, "
                    "separated by \"|\": the game passes it over"),
                 shownUtf8(name), line));
    }
    for (auto& [record, forms] : file.forms) {
        if (record > count) {
            bank.disagreements.push_back(
                fill(tr("%1$s: gives forms for record %2$s, beyond the %3$s of the bank"),
                     shownUtf8(name), record, count));
        } else {
            bank.others[record] = std::move(forms);
        }
    }
}

}  // namespace

FileText readSourceFile(const std::string& path, std::size_t limit) {
    FileText text;
    off_t size = 0;
    const int fd = openRegular(path, text.failure, &size);
    if (fd < 0) {
        return text;
    }
    // The size is asked first, so a huge file is refused before it is read;
    // reading one byte past the limit catches a file that grew meanwhile.
    if (static_cast<std::size_t>(size) > limit ||
        (readUpTo(fd, limit + 1, text.bytes, text.failure) && text.bytes.size() > limit)) {
        const std::size_t bytes = std::max<std::size_t>(size, text.bytes.size());
        text.failure = fill(tr("is %1$s MB, far more than a bank of %2$s questions needs: is it "
                               "the right file?"),
                            (bytes + (1 << 20) - 1) >> 20, kBankCapacity);
        text.bytes.clear();
    }
    ::close(fd);
    return text;
}

StoredBank readStoredBank(const std::string& directory) {
    const std::string countName = (fs::path(directory) / "NUMMAX").string();
    const std::string bankName = (fs::path(directory) / "PREGUNTA").string();
    StoredBank bank;
    std::string failure;
    std::string text;
    // As the game reads it: the number at the start of the file's first 4 KB.
    if (!readFile(countName, 4096, text, failure)) {
        bank.failures.push_back(failure);
        return bank;
    }
    const auto count = leadingNumber(text);
    if (!count) {
        bank.failures.push_back(
            fill(tr("%1$s: holds no count (digits and a line end)"), shownUtf8(countName)));
        return bank;
    }
    if (*count < 1 || *count > kBankCapacity) {
        bank.failures.push_back(fill(tr("%1$s: count %2$s is outside 1 to %3$s"),
                                     shownUtf8(countName), *count, kBankCapacity));
        return bank;
    }
    if (!readFile(bankName, static_cast<std::size_t>(*count) * kRecordSize, text, failure)) {
        bank.failures.push_back(failure);
        return bank;
    }
    for (std::size_t at = 0; at + kRecordSize <= text.size(); at += kRecordSize) {
        QuestionRecord record{};
        std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, record.begin());
        bank.questions.push_back(decodeRecord(record));
    }
    if (bank.questions.size() < static_cast<std::size_t>(*count)) {
        bank.failures.push_back(
            fill(trn("%1$s: holds %2$s whole record, %3$s says %4$s",
                     "%1$s: holds %2$s whole records, %3$s says %4$s", bank.questions.size()),
                 shownUtf8(bankName), bank.questions.size(), shownUtf8(countName), *count));
        return bank;
    }
    // More than the count is what a bank mixed from two builds looks like.
    std::error_code error;
    const auto size = fs::file_size(bankName, error);
    if (!error && size != static_cast<std::uintmax_t>(*count) * kRecordSize) {
        const std::uintmax_t part = size % kRecordSize;
        const std::uintmax_t records = size / kRecordSize;
        bank.disagreements.push_back(
            part != 0 ? fill(tr("%1$s: holds %2$s records and %3$s bytes, %4$s says %5$s: the "
                                "count and the records disagree; build the bank again"),
                             shownUtf8(bankName), records, part, shownUtf8(countName), *count)
                      : fill(trn("%1$s: holds %2$s record, %3$s says %4$s: the count and the "
                                 "records disagree; build the bank again",
                                 "%1$s: holds %2$s records, %3$s says %4$s: the count and the "
                                 "records disagree; build the bank again",
                                 static_cast<unsigned long>(records)),
                             shownUtf8(bankName), records, shownUtf8(countName), *count));
    }
    readStoredOthers(directory, *count, bank);
    return bank;
}

}  // namespace qr
