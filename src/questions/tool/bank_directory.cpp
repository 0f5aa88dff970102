/*
 * Does its work on a bank's directory through one held descriptor, fd_, so that it stays in the
 * directory that was opened even when the path is later renamed or replaced. open must have
 * succeeded before the other methods are of use. writeNew and copyNew put complete, flushed files
 * under random names; renamed and removed then change names and flush the directory, so that one
 * step is on its way to the disk before the next begins. Failures are told through errno, which is
 * why the cleanup after a failure saves it and sets it back.
 */
#include "questions/tool/bank_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>

namespace qr {
namespace {

// isMadeFrom in bank_plan.cpp counts the same number of characters from its own constant; if the
// two differ, the files made here are no longer known as leftovers.
constexpr std::size_t kSuffixLength = 6;

// write may take fewer bytes than it was given, so the loop goes on from done: of 10 bytes with 4
// written, the next call offers the last 6. A size of 0 succeeds without touching fd, which
// copyNew relies on at the end of its input.
bool writeAll(int fd, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, bytes + done, size - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 counts as a failure too, or the loop could turn for ever without progress.
        if (wrote <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The letters must stay within what isAsciiAlnum accepts in bank_plan.cpp. Nothing here makes the
// suffix unique; writeNew finds that out when it creates the file.
std::string randomSuffix() {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        suffix += kLetters[pick(source)];
    }
    return suffix;
}

// Closes the descriptor, keeping the errno of what failed before.
bool closeKeepingError(int fd, bool ok) {
    // close may set errno itself, so the earlier value is put back when ok was false. When ok was
    // true and close fails, the errno of close is the one to tell.
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!ok) {
        errno = error;
    }
    return ok && closed;
}

}  // namespace

BankDirectory::~BankDirectory() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// A descriptor already held is closed first, so a failed open leaves the object closed rather than
// on the old directory.
int BankDirectory::open(const std::string& path) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_ < 0 ? errno : 0;
}

std::optional<struct stat> BankDirectory::status() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? std::optional(st) : std::nullopt;
}

bool BankDirectory::stillAt(const std::string& path) const {
    struct stat now {};
    const auto held = status();
    // Inode numbers repeat from one file system to another, so the device has to match as well.
    return held && ::stat(path.c_str(), &now) == 0 && held->st_ino == now.st_ino &&
           held->st_dev == now.st_dev;
}

std::optional<struct stat> BankDirectory::entry(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? std::optional(st)
                                                                       : std::nullopt;
}

std::vector<std::string> BankDirectory::names() const {
    std::vector<std::string> found;
    // Opening "." anew gives the listing a read position of its own, and a descriptor that
    // closedir can close while fd_ stays open.
    const int copy = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (listing == nullptr) {
        if (copy >= 0) {
            ::close(copy);
        }
        return found;
    }
    while (const dirent* e = ::readdir(listing)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            found.push_back(name);
        }
    }
    ::closedir(listing);
    return found;
}

void BankDirectory::sync() const {
    ::fsync(fd_);  // best effort: what it orders is done either way
}

bool BankDirectory::renamed(const std::string& from, const std::string& to) const {
    if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) {
        return false;
    }
    // The flush comes before the return, so a caller's next rename or removal cannot reach the
    // disk ahead of this one.
    sync();
    return true;
}

bool BankDirectory::removed(const std::string& name) const {
    if (::unlinkat(fd_, name.c_str(), 0) != 0) {
        // A name already gone counts as removed, so a cleanup can be run a second time; nothing
        // changed, so there is nothing to flush.
        return errno == ENOENT;
    }
    sync();
    return true;
}

bool BankDirectory::linked(const std::string& from, const std::string& to) const {
    // Fails with EEXIST when the new name is taken, and replaces nothing. The directory is not
    // flushed here; the next renamed or removed that changes it does that.
    return ::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) == 0;
}

bool BankDirectory::writeNew(const std::string& stem, const std::string& bytes, std::string& made,
                             std::optional<uid_t> owner) const {
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        made = stem + randomSuffix();
        // O_EXCL refuses a name that exists, a symbolic link included, so a clash shows as EEXIST
        // and another suffix is drawn, up to 100 times. Any other error ends the attempts at once.
        fd =
            ::openat(fd_, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    // The mode passed to openat is cut by the umask, while fchmod sets 0644 whatever the umask is.
    bool written = ::fchmod(fd, 0644) == 0;
    if (written && owner) {
        ::fchown(fd, *owner, static_cast<gid_t>(-1));  // only root may: a plan of root's otherwise
    }
    // The bytes are flushed before success is told, so that a later rename cannot put a name on
    // the disk whose contents are not there yet.
    written = written && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!closeKeepingError(fd, written)) {
        const int error = errno;
        ::unlinkat(fd_, made.c_str(), 0);
        errno = error;
        return false;
    }
    return true;
}

bool BankDirectory::copyNew(const std::string& stem, const std::string& from,
                            std::string& made) const {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the check of
    // the file's kind then refuses it.
    const int in = ::openat(fd_, from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = S_ISREG(st.st_mode) ? errno : EINVAL;
        return closeKeepingError(in, false);
    }
    // An empty writeNew makes the name and sets the mode; the file is then opened again to be
    // filled.
    if (!writeNew(stem, {}, made)) {
        return closeKeepingError(in, false);
    }
    const int out = ::openat(fd_, made.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = out >= 0;
    std::array<char, 65536> buffer{};
    while (ok) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The test of got comes first, since a negative value cast to size_t would be a huge
        // length. At the end of the file writeAll gets 0 bytes and leaves ok true.
        ok = got >= 0 && writeAll(out, buffer.data(), static_cast<std::size_t>(got));
        if (got == 0) {
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    if (out >= 0) {
        ok = closeKeepingError(out, ok);
    }
    // A failed close of either file turns ok false, and the errno of the first failure is kept.
    ok = closeKeepingError(in, ok);
    if (!ok) {
        const int error = errno;
        ::unlinkat(fd_, made.c_str(), 0);
        errno = error;
    }
    return ok;
}

std::optional<std::string> BankDirectory::readStart(const std::string& name, std::size_t limit,
                                                    struct stat* status) const {
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    // The kind is asked of the open descriptor, so it is that of the file about to be read, even
    // if the name has since been given to another.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = S_ISREG(st.st_mode) ? errno : EINVAL;
        closeKeepingError(fd, false);
        return std::nullopt;
    }
    if (status != nullptr) {
        *status = st;
    }
    // The buffer has the full limit and is cut to what was read at the end, so a shorter file
    // gives a shorter string and an empty one an empty string, not nullopt.
    std::string bytes(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            closeKeepingError(fd, false);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

bool BankDirectory::tryLock() const {
    // The lock belongs to the open directory and lasts until fd_ is closed, by the destructor or
    // by another open. Just an interrupted call is tried again.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The system's table of locks: "1: FLOCK  ADVISORY  WRITE 4332 fe:00:10955592 0 EOF", a
// waiter's line with "->" after the number.
std::optional<long> BankDirectory::lockHolder() const {
    const auto st = status();
    std::ifstream table("/proc/locks");
    if (!st || !table) {
        return std::nullopt;
    }
    std::ostringstream wanted;
    wanted << std::hex;
    // A stream's width holds for one output, so it is set again before the minor number, while
    // fill and hex stay. Major 0xfe, minor 0 and inode 10955592 give "fe:00:10955592".
    wanted.width(2);
    wanted.fill('0');
    wanted << major(st->st_dev) << ':';
    wanted.width(2);
    wanted << minor(st->st_dev) << ':' << std::dec << st->st_ino;
    std::string line;
    for (int lines = 0; lines < 100000 && std::getline(table, line); ++lines) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        // In a waiter's line "->" lands in kind, so it does not pass for the holder's.
        if (fields >> number >> kind >> mode >> access >> pid >> device && kind == "FLOCK" &&
            device == wanted.str() && pid > 0) {
            return pid;
        }
    }
    return std::nullopt;
}

bool processStopped(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // The line reads like "4332 (name) T ...", and the name may itself hold blanks and brackets,
    // so the last ")" is looked for and the state stands two characters after it. "T" is stopped,
    // "t" stopped by a tracer; a process that is gone gives false.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() &&
           (line[close + 2] == 'T' || line[close + 2] == 't');
}

}  // namespace qr
