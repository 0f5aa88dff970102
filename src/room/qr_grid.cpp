#include "room/qr_grid.h"

#include <qrencode.h>

#include <memory>

namespace qr {

std::optional<QrGrid> qrGridFor(const std::string& text) {
    // Capitals, digits and ":/." fit the alphanumeric mode, which keeps the
    // code small; the library picks the mode with case sensitivity on.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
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
