#pragma once
// The modules of a QR code, made by libqrencode, which is loaded at the
// first code asked for.

#include <optional>
#include <string>
#include <vector>

namespace qr {

struct QrGrid {
    int size = 0;            // modules a side, without the quiet zone
    std::vector<bool> dark;  // size * size, row by row
    bool at(int row, int column) const {
        return row >= 0 && column >= 0 && row < size && column < size &&
               dark[static_cast<std::size_t>(row) * size + column];
    }
};

// The smallest code holding the text at the lowest error correction (the
// screen has room for few modules); null when the library is missing or
// cannot make one.
std::optional<QrGrid> qrGridFor(const std::string& text);

}  // namespace qr
