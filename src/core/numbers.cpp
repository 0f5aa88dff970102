#include "core/numbers.h"

#include <cmath>
#include <cstdio>

namespace qr {

std::string textNumber(long value) {
    char out[24];
    std::snprintf(out, sizeof out, value < 0 ? "%ld" : " %ld", value);
    return out;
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
