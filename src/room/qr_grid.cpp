#include "room/qr_grid.h"

#include <qrencode.h>

#include <memory>
#include <string>

#include "core/loaded_library.h"

namespace qr {
namespace {

// libqrencode's two functions the code needs, from the library loaded at
// the first code asked for: only a run with a room draws one.
struct Qrencode {
    decltype(&QRcode_encodeString) encodeString = nullptr;
    decltype(&QRcode_free) free = nullptr;
    std::string failure;  // empty when both are there

    void findIn(LoadedLibrary& library) {
        library.find(encodeString, "QRcode_encodeString");
        library.find(free, "QRcode_free");
    }
};

}  // namespace

std::optional<QrGrid> qrGridFor(const std::string& text) {
    const Qrencode& library = loadedOnce<Qrencode>("libqrencode.so.4");
    if (!library.failure.empty()) {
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
