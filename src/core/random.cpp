#include "core/random.h"

#include <cstring>

namespace qr {
namespace {

std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

RandomGenerator::RandomGenerator() {
    seed(0.0);
}

void RandomGenerator::seed(double clockValue) {
    // Every bit of the reading matters, so two seeds a fraction apart differ.
    // memcpy rather than std::bit_cast, which the page's compiler lacks.
    std::uint64_t x = 0;
    static_assert(sizeof x == sizeof clockValue);
    std::memcpy(&x, &clockValue, sizeof x);
    state_[0] = splitMix(x);
    state_[1] = splitMix(x);
}

double RandomGenerator::next() {
    // xorshift128+: small, fast and plenty for shuffling a question bank.
    std::uint64_t s1 = state_[0];
    const std::uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    const std::uint64_t bits = state_[1] + s0;
    last_ = static_cast<double>(bits >> 11) * 0x1.0p-53;
    return last_;
}

}  // namespace qr
