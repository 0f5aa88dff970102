#pragma once
// Small helpers for building screen texts.

#include <string>
#include <string_view>

namespace qr {

// piece written times times over: the rules and edges of frames and boxes.
inline std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

}  // namespace qr
