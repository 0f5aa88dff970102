#include "screen/platform/size_notice.h"

#include <algorithm>

namespace qr {
namespace {

// Words joined greedily into lines of at most width characters; a word
// longer than a line is cut.
std::vector<std::wstring> fold(const std::vector<std::wstring>& words, std::size_t width) {
    std::vector<std::wstring> lines;
    std::wstring line;
    for (std::wstring word : words) {
        if (!line.empty() && line.size() + 1 + word.size() <= width) {
            line += L' ' + word;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        while (word.size() > width) {
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        line = word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::vector<std::wstring> tooSmallNotice(int columns, int rows) {
    const std::size_t width = static_cast<std::size_t>(std::max(1, columns));
    const std::wstring size = std::to_wstring(columns) + L" X " + std::to_wstring(rows);
    std::vector<std::wstring> lines =
        fold({L"AGRANDE", L"LA", L"VENTANA", L"A", L"80 X 24", L"COMO", L"MINIMO"}, width);
    const std::vector<std::wstring> current = fold({L"TAMA\u00D1O", L"ACTUAL:", size}, width);
    const std::size_t room = static_cast<std::size_t>(std::max(0, rows));
    lines.resize(std::min(lines.size(), room > current.size() ? room - current.size() : 0));
    lines.insert(lines.end(), current.begin(), current.end());
    return lines;
}

}  // namespace qr
