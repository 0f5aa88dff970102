#pragma once
// A bank's directory held open, and every change the writer makes in it done
// relative to that descriptor and never through a symbolic link: a name read
// from a plan or found in the directory cannot lead out of it, whatever was
// planted there. Names given here are single names, never paths.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qr {

class BankDirectory {
  public:
    BankDirectory() = default;
    BankDirectory(const BankDirectory&) = delete;
    BankDirectory& operator=(const BankDirectory&) = delete;
    ~BankDirectory();

    // Opens the directory the path names (the path may pass through
    // symbolic links: the user named it): 0, or the errno.
    int open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }

    // The directory's own status: its owner, its identity.
    std::optional<struct stat> status() const;
    // Whether the path still names this directory (it may have been removed
    // or replaced since it was opened).
    bool stillAt(const std::string& path) const;

    // The entry's status, a symbolic link as itself; nothing when absent.
    std::optional<struct stat> entry(const std::string& name) const;
    bool present(const std::string& name) const { return entry(name).has_value(); }
    // Every name in the directory but "." and "..".
    std::vector<std::string> names() const;

    // The renames and removals reach the disk in their order. Each is false
    // with errno set on failure; a removal of what is not there succeeds.
    bool renamed(const std::string& from, const std::string& to) const;
    bool removed(const std::string& name) const;
    // A second name for the file (a link to a link stays a link).
    bool linked(const std::string& from, const std::string& to) const;

    // The bytes whole on the disk under a new name of the stem followed by
    // six letters or digits, which no other build can take; made is set to
    // that name. The file is mode 0644, and given to owner when one is
    // named and the system lets it.
    bool writeNew(const std::string& stem, const std::string& bytes, std::string& made,
                  std::optional<uid_t> owner = std::nullopt) const;
    // The same with a copy of a regular file of the directory.
    bool copyNew(const std::string& stem, const std::string& from, std::string& made) const;

    // The first bytes of a regular file of the directory, at most limit; a
    // symbolic link, a FIFO or a device is not read (ELOOP, EINVAL). status
    // receives the file's status when asked for.
    std::optional<std::string> readStart(const std::string& name, std::size_t limit,
                                         struct stat* status = nullptr) const;

    // The directory's lock, taken without waiting: false with errno
    // EWOULDBLOCK while another holds it.
    bool tryLock() const;
    // The process that holds a lock on the directory, when the system tells.
    std::optional<long> lockHolder() const;

  private:
    void sync() const;
    int fd_ = -1;
};

// Whether the process is stopped (Ctrl-Z, SIGSTOP), as far as the system
// tells.
bool processStopped(long pid);

}  // namespace qr
