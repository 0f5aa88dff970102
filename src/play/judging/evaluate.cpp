#include "play/judging/evaluate.h"

#include <algorithm>
#include <cstddef>

namespace qr {

namespace {

constexpr std::size_t kMinimumLength = 4;  // shorter answers must be typed exactly
constexpr std::size_t kWindow = 3;         // stored positions searched per typed character
constexpr float kThreshold = 0.79f;        // the share of matches a near miss needs

bool holdsDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Greedy alignment: each typed character binds to the first equal stored
// character among the next three, and the search goes on behind it.
std::size_t alignedCharacters(std::string_view stored, std::string_view typed) {
    std::size_t windowStart = 0;
    std::size_t matches = 0;
    for (char c : typed) {
        const std::size_t windowEnd = std::min(windowStart + kWindow, stored.size());
        for (std::size_t q = windowStart; q < windowEnd; ++q) {
            if (stored[q] == c) {
                ++matches;
                windowStart = q + 1;
                break;
            }
        }
    }
    return matches;
}

}  // namespace

Verdict evaluateAnswer(std::string_view stored, std::string_view typed) {
    if (typed == stored) {
        return Verdict::correct;
    }
    if (stored.size() < kMinimumLength || typed.size() < kMinimumLength) {
        return Verdict::wrong;
    }
    // Dates, numbers and names such as APOLO 11 are right or wrong, never close.
    if (holdsDigit(stored)) {
        return Verdict::wrong;
    }
    const std::size_t longerLength = std::max(stored.size(), typed.size());
    const float ratio =
        static_cast<float>(alignedCharacters(stored, typed)) / static_cast<float>(longerLength);
    return ratio > kThreshold ? Verdict::close : Verdict::wrong;
}

}  // namespace qr
