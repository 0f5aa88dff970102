#pragma once
// The game's one random generator: uniform numbers in [0, 1), seeded from a
// clock reading, and able to give its last number again without drawing.

#include <cstdint>

namespace qr {

class RandomGenerator {
  public:
    RandomGenerator();
    void seed(double clockValue);
    double next();
    double last() const { return last_; }

  private:
    std::uint64_t state_[2];
    double last_ = 0.0;
};

}  // namespace qr
