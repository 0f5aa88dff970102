#pragma once
// The game's fixed texts, by index 0 to 57. Slot 13 is the work line through
// which any screen shows a text of its own.

#include <array>
#include <string>

namespace qr {

constexpr int kCatalogueSize = 58;
constexpr int kWorkLine = 13;

struct TextCatalogue {
    std::array<std::string, kCatalogueSize> texts;

    const std::string& operator[](int index) const {
        return texts.at(static_cast<std::size_t>(index));
    }
    std::string& workLine() { return texts[kWorkLine]; }
};

// The stored texts in index order (code page 437).
const std::array<std::string, kCatalogueSize>& storedTexts();

}  // namespace qr
