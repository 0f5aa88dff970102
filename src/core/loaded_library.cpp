#include "core/loaded_library.h"

#include <dlfcn.h>

namespace qr {

LoadedLibrary::LoadedLibrary(const char* soname)
    : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        const char* why = dlerror();
        failure_ = why != nullptr ? why : soname_ + " cannot be loaded";
    }
}

void* LoadedLibrary::symbol(const char* name) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    void* found = dlsym(handle_, name);
    if (found == nullptr && failure_.empty()) {
        failure_ = soname_ + " lacks " + name;
    }
    return found;
}

}  // namespace qr
