#pragma once
// The question files on this machine. Drive "A:" stands for the directory of
// the bundled bank, any other name is a path as given; files are only ever
// opened for reading.

#include <memory>
#include <string>

#include "questions/data_files.h"

namespace qr {

class PosixFileSystem : public FileSystem {
  public:
    explicit PosixFileSystem(std::string driveDirectory);

    // The path a name stands for: "A:NUMMAX" is NUMMAX in the drive's
    // directory, a name without a drive is itself, and a name on any other
    // drive stands for nothing (empty), as a drive with no disk in it.
    std::string resolve(const std::string& name) const;
    // Null unless the name resolves to a regular file that can be read.
    std::unique_ptr<DataFile> open(const std::string& name) override;
    // When a data prefix names a directory without its trailing slash, so
    // that prefix + "NUMMAX" is no file while prefix + "/NUMMAX" is: the
    // prefix with the slash, as the player most likely meant it. Empty
    // otherwise, the prefix then standing as given.
    std::string directoryMeant(const std::string& prefix) const;

  private:
    std::string driveDirectory_;
};

// The directory of the bundled bank for a game started from this executable:
// <its directory>/../share/quizroom when that exists (the build tree and any
// install prefix), otherwise the directory the install puts it in.
std::string findBundledBank(const std::string& executablePath);
// Where the install puts the bundled bank.
std::string installedBankDirectory();
// The path of the running program, or empty when the system does not say.
std::string runningExecutable();

}  // namespace qr
