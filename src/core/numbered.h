#pragma once
// Arrays indexed the way the game numbers things (players 1 to 4, pool entries
// 1 to 100, ...). Every access is checked, so no index that comes from input
// or data can reach outside the array.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace qr {

template <class T, int First, int Last>
class Numbered {
    static_assert(Last >= First);

  public:
    static constexpr int first = First;
    static constexpr int last = Last;

    T& operator[](int index) { return items_[offset(index)]; }
    const T& operator[](int index) const { return items_[offset(index)]; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    void fill(const T& value) { items_.fill(value); }
    bool operator==(const Numbered&) const = default;

  private:
    static std::size_t offset(int index) {
        if (index < First || index > Last) {
            throw std::out_of_range("index " + std::to_string(index) + " outside " +
                                    std::to_string(First) + ".." + std::to_string(Last));
        }
        return static_cast<std::size_t>(index - First);
    }

    std::array<T, Last - First + 1> items_{};
};

}  // namespace qr
