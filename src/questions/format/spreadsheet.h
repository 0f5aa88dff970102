#pragma once
// The rows of a spreadsheet saved as CSV or TSV: RFC 4180 quoting (a field
// in double quotes may hold separators, line ends and doubled quotes), CR LF
// or LF line ends, blanks around an unquoted field cut. Parsed by libcsv.

#include <string>
#include <string_view>
#include <vector>

namespace qr {

struct SheetRow {
    // The row's number as the spreadsheet shows it: in a CSV file, its
    // records counted from 1, blank lines included, so that a cell holding a
    // line end shifts no later number.
    long line = 0;
    std::vector<std::string> fields;
};

struct Sheet {
    std::vector<SheetRow> rows;
    // Rows that could not be read (a stray quote, a quote never closed), by
    // their number, each with what to change.
    std::vector<std::pair<long, std::string>> problems;
};

// The separator of a CSV file: of comma and semicolon, the one found more
// often outside quotes (a comma when neither is). Not libcsv's: a build that
// reads CSV by other means keeps it.
char csvSeparator(std::string_view text);

// The row each line of a CSV or TSV text starts in: rows[line - 1], the
// lines counted by LF from 1. A line within a quoted cell is in its row.
std::vector<long> lineRows(std::string_view text);

// By libcsv, the one file that uses it; the rows' meaning is source.h's.
Sheet readSheet(std::string_view text, char separator);

}  // namespace qr
