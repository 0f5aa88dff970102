#include "questions/data_files.h"

namespace qr {

std::optional<long> leadingNumber(std::string_view text) {
    constexpr std::size_t kMostDigits = 9;  // far above any count, far below overflow
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\r' || text[p] == '\n')) {
        ++p;
    }
    const std::size_t start = p;
    long value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        if (p - start == kMostDigits) {
            return std::nullopt;
        }
        value = value * 10 + (text[p] - '0');
        ++p;
    }
    if (p == start) {
        return std::nullopt;
    }
    if (p < text.size() && text[p] != ' ' && text[p] != ',' && text[p] != '\r' && text[p] != '\n') {
        return std::nullopt;  // "15O" is a typing mistake, not the count 15
    }
    return value;
}

}  // namespace qr
