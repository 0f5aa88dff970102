#include "screen/catalogue.h"

#include <gtest/gtest.h>

#include "screen/cp437.h"

namespace qr {
namespace {

TEST(Catalogue, LengthsOfTheTextsThatScreensLayOut) {
    const auto& texts = storedTexts();
    struct Case {
        int index;
        std::size_t length;
    };
    for (Case c :
         {Case{0, 9},   Case{1, 46},  Case{3, 46},  Case{6, 32},  Case{10, 29}, Case{12, 65},
          Case{13, 26}, Case{15, 64}, Case{20, 34}, Case{24, 24}, Case{25, 28}, Case{38, 42},
          Case{39, 20}, Case{40, 42}, Case{44, 24}, Case{51, 16}, Case{52, 15}, Case{53, 60},
          Case{54, 55}, Case{55, 55}, Case{56, 55}, Case{57, 55}}) {
        EXPECT_EQ(texts[c.index].size(), c.length) << c.index;
    }
}

TEST(Catalogue, NoticeLinesStartWithABlankAndTitleUsesOnlyBlocks) {
    const auto& texts = storedTexts();
    for (int i = 38; i <= 40; ++i) {
        EXPECT_EQ(texts[i][0], ' ');
        EXPECT_NE(texts[i][1], ' ');
    }
    EXPECT_EQ(texts[54].back(), ' ');
    for (int i = 54; i <= 57; ++i) {
        for (char c : texts[i]) {
            const auto code = static_cast<unsigned char>(c);
            EXPECT_TRUE(code == ' ' || code == 219 || code == 220 || code == 223 || code == 222)
                << i << ": " << int(code);
        }
    }
}

TEST(Catalogue, TextsAreCapitalsWithoutAccentsButForIndex51) {
    const auto& texts = storedTexts();
    for (int i = 0; i < 54; ++i) {
        for (char c : texts[i]) {
            const auto code = static_cast<unsigned char>(c);
            EXPECT_LT(code, 128) << i;
            if (i != 51) {
                EXPECT_FALSE(code >= 'a' && code <= 'z') << i;
            }
        }
    }
}

}  // namespace
}  // namespace qr
