#include "screen/platform/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qr {
namespace {

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out += c == L'\u00D1' ? std::string("Ñ") : std::string(1, static_cast<char>(c));
    }
    return out;
}

std::vector<std::string> notice(int columns, int rows) {
    std::vector<std::string> lines;
    for (const std::wstring& line : tooSmallNotice(columns, rows)) {
        lines.push_back(narrow(line));
    }
    return lines;
}

TEST(TooSmallNotice, FoldedToTheWindow) {
    struct Case {
        int columns, rows;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {70, 20, {"AGRANDE LA VENTANA A 80 X 24 COMO MINIMO", "TAMAÑO ACTUAL: 70 X 20"}},
        {40, 5, {"AGRANDE LA VENTANA A 80 X 24 COMO MINIMO", "TAMAÑO ACTUAL: 40 X 5"}},
        {39, 5, {"AGRANDE LA VENTANA A 80 X 24 COMO", "MINIMO", "TAMAÑO ACTUAL: 39 X 5"}},
        // Where a notice of two fixed lines was cut to "AGRANDE LA / TAMAÑO ACT".
        {20, 6, {"AGRANDE LA VENTANA A", "80 X 24 COMO MINIMO", "TAMAÑO ACTUAL:", "20 X 6"}},
        {20, 5, {"AGRANDE LA VENTANA A", "80 X 24 COMO MINIMO", "TAMAÑO ACTUAL:", "20 X 5"}},
        {21, 100, {"AGRANDE LA VENTANA A", "80 X 24 COMO MINIMO", "TAMAÑO ACTUAL:", "21 X 100"}},
        {30, 5, {"AGRANDE LA VENTANA A 80 X 24", "COMO MINIMO", "TAMAÑO ACTUAL: 30 X 5"}},
        // Fewer rows than lines: the size stays whole, the request is cut.
        {20, 3, {"AGRANDE LA VENTANA A", "TAMAÑO ACTUAL:", "20 X 3"}},
        {20, 2, {"TAMAÑO ACTUAL:", "20 X 2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notice(c.columns, c.rows), c.lines) << c.columns << " x " << c.rows;
    }
}

TEST(TooSmallNotice, EveryWindowFrom20x5UpShowsAllOfItWithTheSizeWhole) {
    const std::string request = "AGRANDE LA VENTANA A 80 X 24 COMO MINIMO";
    for (int columns = 20; columns <= 200; ++columns) {
        for (int rows = 5; rows <= 60; ++rows) {
            const std::vector<std::wstring> lines = tooSmallNotice(columns, rows);
            const std::string size = std::to_string(columns) + " X " + std::to_string(rows);
            ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << columns << " x " << rows;
            std::string joined;
            bool sizeWhole = false;
            for (const std::wstring& line : lines) {
                ASSERT_LE(line.size(), static_cast<std::size_t>(columns))
                    << columns << " x " << rows;
                const std::string text = narrow(line);
                sizeWhole = sizeWhole || text.find(size) != std::string::npos;
                joined += (joined.empty() ? "" : " ") + text;
            }
            ASSERT_EQ(joined, request + " TAMAÑO ACTUAL: " + size) << columns << " x " << rows;
            ASSERT_TRUE(sizeWhole) << columns << " x " << rows;
        }
    }
}

}  // namespace
}  // namespace qr
