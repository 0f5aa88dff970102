#include "questions/format/spreadsheet.h"

// Apart from the libcsv reader, for a build that reads CSV some other way.
namespace qr {

char csvSeparator(std::string_view text) {
    long commas = 0;
    long semicolons = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;  // a doubled quote inside quotes toggles twice
        } else if (!quoted) {
            commas += c == ',';
            semicolons += c == ';';
        }
    }
    return semicolons > commas ? ';' : ',';
}

std::vector<long> lineRows(std::string_view text) {
    std::vector<long> rows = {1};
    long row = 1;
    bool quoted = false;
    for (const char c : text) {
        quoted = quoted != (c == '"');
        if (c == '\n') {
            row += quoted ? 0 : 1;
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace qr
