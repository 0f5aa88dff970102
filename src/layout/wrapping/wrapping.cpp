#include "layout/wrapping/wrapping.h"

#include <algorithm>

namespace qr {

std::vector<WrappedRow> wrappedRows(std::string_view text, int width) {
    const long length = static_cast<long>(text.size());
    const long w = width;
    if (length < w) {
        return {{0, text.size()}};
    }
    // Positions count from 1, as in the rule; at(p) is the character at p.
    auto at = [&](long p) { return text[static_cast<std::size_t>(p - 1)]; };
    auto piece = [](long from, long to) {  // positions from..to inclusive
        return WrappedRow{static_cast<std::size_t>(from - 1),
                          static_cast<std::size_t>(std::max(0L, to - from + 1))};
    };
    std::vector<WrappedRow> rows;
    long p = 1;
    for (long k = 0; k <= length / w + 2; ++k) {
        const long remaining = length - p + 1;
        if (remaining < w) {
            rows.push_back(remaining > 0 ? piece(p, length) : WrappedRow{});
            p += w + 1;
            continue;
        }
        // The position just past a full row is looked at first.
        long breakAt = 0;
        for (long q = std::min(p + w, length); q >= p; --q) {
            if (at(q) == ' ') {
                breakAt = q;
                break;
            }
        }
        if (breakAt == 0) {
            rows.push_back({});  // a word longer than the row
            ++p;
            continue;
        }
        rows.push_back(piece(p, breakAt - 1));
        p = breakAt + 1;
    }
    return rows;
}

}  // namespace qr
