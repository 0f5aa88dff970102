#pragma once
// A directory of a test's own under the system's temporary folder, removed
// with all it holds when the test is over, and the small file helpers the
// tests of files share.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace qr::testing {

class ScratchDir {
  public:
    // The directory is named after the stem, so a leftover tells its test.
    explicit ScratchDir(const std::string& stem = "quizroom") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch directory from " + pattern);
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        // A test may have taken a folder's write bit away: give it back so
        // that everything goes.
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The bytes as given, replacing the file: no line-end translation.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a directory holds, by name: a file's bytes, a link as "-> target",
// anything else as "(not a file)". Links are not followed.
inline std::map<std::string, std::string> contentsOf(const std::filesystem::path& dir) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::filesystem::path p = entry.path();
        const auto status = std::filesystem::symlink_status(p);
        contents[p.filename().string()] =
            std::filesystem::is_symlink(status) ? "-> " + std::filesystem::read_symlink(p).string()
            : std::filesystem::is_regular_file(status) ? readFile(p)
                                                       : "(not a file)";
    }
    return contents;
}

}  // namespace qr::testing
