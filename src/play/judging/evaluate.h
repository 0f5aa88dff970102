#pragma once
// Judging a typed answer against the stored one.

#include <string_view>

namespace qr {

enum class Verdict : int { wrong = 0, correct = 1, close = -1 };

Verdict evaluateAnswer(std::string_view stored, std::string_view typed);

}  // namespace qr
