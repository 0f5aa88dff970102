// Any bytes as the XML of a workbook: an .ods's content.xml, an .xlsx's
// worksheet (with shared strings before a NUL byte, when there is one), or a
// whole file. Reading never crashes, and the rows it gives are what a
// spreadsheet can hold: numbered 1 to its last row, in order for an .ods,
// within its columns, never ending in an empty cell, and no more cells in
// all than the bound.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "questions/format/workbook.h"

namespace {

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void checkRows(const qr::Sheet& sheet, bool ordered) {
    std::size_t cells = 0;
    long last = 0;
    for (const qr::SheetRow& row : sheet.rows) {
        require(row.line >= 1 && row.line <= qr::kLargestRow);
        require(!ordered || row.line > last);
        last = row.line;
        require(!row.fields.empty() && !row.fields.back().empty());
        require(row.fields.size() <= static_cast<std::size_t>(qr::kLargestColumn));
        cells += row.fields.size();
    }
    require(cells <= qr::kLargestCellCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string failure;
    switch (data[0] % 3) {
        case 0: {
            const qr::Sheet sheet = qr::odsSheet(text, "", failure);
            require(failure.empty() || sheet.rows.empty());
            checkRows(sheet, true);
            break;
        }
        case 1: {
            const std::size_t split = text.find('\0');
            const std::string_view shared =
                split == std::string_view::npos ? std::string_view() : text.substr(0, split);
            const std::string_view worksheet =
                split == std::string_view::npos ? text : text.substr(split + 1);
            const qr::Sheet sheet = qr::xlsxSheet(worksheet, shared, failure);
            require(failure.empty() || sheet.rows.empty());
            checkRows(sheet, false);
            break;
        }
        default: {
            const qr::WorkbookSheet read = qr::readWorkbook(text, "");
            require(read.failure.find('\n') == std::string::npos);
            checkRows(read.sheet, false);
        }
    }
    return 0;
}
