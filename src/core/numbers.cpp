#include "core/numbers.h"

#include <cmath>
#include <cstdio>

namespace qr {

std::string textNumber(long value) {
    if (value < 0) {
        return "-" + std::to_string(-value);
    }
    return " " + std::to_string(value);
}

std::string plainNumber(long value) {
    return textNumber(value) + " ";
}

std::string tenthsPattern(double value) {
    long tenths = std::lround(value * 10.0);
    if (tenths < 0) {
        tenths = 0;
    }
    if (tenths > 999) {
        tenths = 999;  // the pattern has two digit positions only
    }
    char out[8];
    std::snprintf(out, sizeof out, "%2ld.%ld", tenths / 10, tenths % 10);
    return out;
}

}  // namespace qr
