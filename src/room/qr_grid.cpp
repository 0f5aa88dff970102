#include "room/qr_grid.h"

#include <qrencode.h>

#include <memory>

#include "core/loaded_library.h"

namespace qr {
namespace {

// libqrencode's two functions the code needs, from the library loaded at
// the first code asked for: only a run with a room draws one.
struct Qrencode {
    decltype(&QRcode_encodeString) encodeString = nullptr;
    decltype(&QRcode_free) free = nullptr;
    bool present = false;
};

const Qrencode& qrencode() {
    static const Qrencode loaded = [] {
        LoadedLibrary library("libqrencode.so.4");
        Qrencode functions;
        library.find(functions.encodeString, "QRcode_encodeString");
        library.find(functions.free, "QRcode_free");
        functions.present = library.failure().empty();
        return functions;
    }();
    return loaded;
}

}  // namespace

std::optional<QrGrid> qrGridFor(const std::string& text) {
    const Qrencode& library = qrencode();
    if (!library.present) {
        return std::nullopt;
    }
    // Capitals, digits and ":/." fit the alphanumeric mode, which keeps the
    // code small; the library picks the mode with case sensitivity on.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        library.encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), library.free);
    if (!code) {
        return std::nullopt;
    }
    QrGrid grid;
    grid.size = code->width;
    grid.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    for (std::size_t i = 0; i < grid.dark.size(); ++i) {
        grid.dark[i] = (code->data[i] & 1) != 0;  // bit 0: the module is dark
    }
    return grid;
}

}  // namespace qr
