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

}  // namespace qr
