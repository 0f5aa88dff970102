#pragma once
// The three ways the screen shows a number.

#include <string>

namespace qr {

// " 5 ", "-5 ": a blank where the sign would go and one after the digits.
std::string plainNumber(long value);
// " 5", "-5": the sign blank only, for numbers joined into a text.
std::string textNumber(long value);
// "##.#": two digit positions right-aligned, a point and one decimal,
// to the nearest tenth (20 -> "20.0", 9.46 -> " 9.5", 0 -> " 0.0").
std::string tenthsPattern(double value);

}  // namespace qr
