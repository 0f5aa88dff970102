#pragma once
// A shared library opened when it is first needed, not linked: every library
// the game links is loaded, and its relocations made, at each start before
// the first screen, for runs that may never use it.

#include <string>

namespace qr {

class LoadedLibrary {
  public:
    // Opens the library by its soname. It stays loaded for good: threads
    // it starts may outlive any object of ours.
    explicit LoadedLibrary(const char* soname);

    // Sets function to the library's function of that name; where it is
    // missing, the function is null and the first such name is the reason.
    template <typename Function>
    void find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(symbol(name));
    }

    // Empty while the library and every function found so far are there.
    const std::string& failure() const { return failure_; }

  private:
    void* symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string failure_;
};

// A library's table of functions, loaded at the first call and kept for the
// process. Table has a findIn(LoadedLibrary&) that finds each of its
// functions, and a std::string failure, empty when all of them are there.
template <typename Table>
const Table& loadedOnce(const char* soname) {
    static const Table table = [soname] {
        LoadedLibrary library(soname);
        Table functions;
        functions.findIn(library);
        functions.failure = library.failure();
        return functions;
    }();
    return table;
}

}  // namespace qr
