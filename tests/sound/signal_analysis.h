#pragma once
// Reading rendered samples back as notes: where sound is, and its pitch
// from the zero crossings.

#include <cstddef>
#include <span>
#include <vector>

namespace qr::testing {

struct Span {
    std::size_t first;  // first sample of the stretch
    std::size_t end;    // one past its last non-zero sample
};

// Stretches of non-zero samples; shorter silences than minGap (a square
// wave touches zero at its edges) do not split a stretch.
inline std::vector<Span> soundingSpans(std::span<const float> s, std::size_t minGap = 48) {
    std::vector<Span> spans;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 0.0f) {
            continue;
        }
        if (!spans.empty() && i - spans.back().end < minGap) {
            spans.back().end = i + 1;
        } else {
            spans.push_back({i, i + 1});
        }
    }
    return spans;
}

// The frequency from the rising zero crossings within [first, end),
// interpolated between samples.
inline double pitch(std::span<const float> s, Span span, int rate) {
    double firstCrossing = -1;
    double lastCrossing = -1;
    int crossings = 0;
    for (std::size_t i = span.first + 1; i < span.end; ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (crossings == 0) {
                firstCrossing = at;
            }
            lastCrossing = at;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return 0;
    }
    return (crossings - 1) * rate / (lastCrossing - firstCrossing);
}

}  // namespace qr::testing
