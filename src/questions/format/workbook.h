#pragma once
// A question bank kept as a spreadsheet workbook: an .xlsx (Office Open XML,
// as Excel and LibreOffice write it) or an .ods (OpenDocument). Both are zip
// files of XML parts. The XML becomes the rows of cells a CSV reader gives
// (spreadsheet.h), each with its row number as the spreadsheet shows it, and
// the cells as it shows them: shared, inline and rich texts joined, numbers
// as displayed (an .ods keeps the text it shows; an .xlsx only the value, so
// a whole number is written plainly, 1492, and another as the shortest
// decimal that reads back the same), a line break in a cell as "\n".
//
// The unzipping is apart from the XML (a WorkbookParts gives the parts by
// name), so that a reader with another unzipper, the browser's, can feed the
// same XML code. Everything is bounded: a part's size unpacked, the cells
// kept, the rows and columns a repeat may stand for.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "questions/format/spreadsheet.h"

namespace qr {

// What a file's first bytes say it is.
enum class Container {
    none,  // neither of the two below: a text source
    zip,   // an .xlsx, an .ods, or another zip (a .docx, an .odt, ...)
    ole,   // an old Office file: .xls, .doc, .ppt
};
Container containerOf(std::string_view bytes);

// The largest workbook file read: it may hold pictures beside its sheets.
constexpr std::size_t kLargestWorkbookFile = std::size_t{32} << 20;
// The most a part may unpack to: far more than the XML of a full bank needs
// (a sheet of 1500 questions in ten columns is under 3 MB as an .ods).
constexpr std::size_t kLargestPart = std::size_t{16} << 20;
// The most cells a sheet may fill, empty cells between filled ones included;
// a full bank with forty columns of other answers fills 60,000.
constexpr std::size_t kLargestCellCount = 500'000;
// The most columns a row may have: Excel's and LibreOffice's own limit.
constexpr long kLargestColumn = 16'384;
// The last row a spreadsheet can have.
constexpr long kLargestRow = 1'048'576;

struct Part {
    bool found = false;
    std::string bytes;
    std::string failure;  // why a part that is there could not be read
};

// The parts of a zip file by name; part is the only operation.
class WorkbookParts {
  public:
    virtual ~WorkbookParts() = default;
    virtual Part part(std::string_view name) = 0;
};

struct WorkbookSheet {
    Sheet sheet;
    std::string sheetName;  // the sheet read
    // Why nothing could be read, in one sentence to follow the file's name:
    // a file that is not a workbook, a damaged one, a sheet that is not there.
    std::string failure;
};

// The sheet named (the first sheet when the name is empty) of the workbook
// whose parts these are; a zip that is no spreadsheet is named for what it is.
WorkbookSheet readWorkbookParts(WorkbookParts& parts, std::string_view sheetName);

// The same from the file's bytes, unzipped by libzip; an OLE file and a zip
// that is not a workbook are told what they are.
WorkbookSheet readWorkbook(std::string_view bytes, std::string_view sheetName);

// The XML of one part as cells, for the tests and the fuzzer: an .ods's
// content.xml, or an .xlsx's worksheet with its shared strings.
Sheet odsSheet(std::string_view contentXml, std::string_view sheetName, std::string& failure,
               std::vector<std::string>* sheetNames = nullptr);
Sheet xlsxSheet(std::string_view sheetXml, std::string_view sharedStringsXml, std::string& failure);

// What an old Office file (an OLE container) is, and why it cannot be read.
std::string oleFailure(std::string_view bytes);
// The failure of a file that is some other kind of document, named by what.
std::string notASpreadsheet(const std::string& what);

// A number of an .xlsx cell as a spreadsheet shows it in its General format.
std::string shownNumber(std::string_view value);

}  // namespace qr
