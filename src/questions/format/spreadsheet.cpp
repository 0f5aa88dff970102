#include "questions/format/spreadsheet.h"

#include <csv.h>

#include <memory>

#include "i18n/messages.h"

namespace qr {
namespace {

// Only blanks are cut around a field: a tab may be the separator.
int isBlank(unsigned char c) {
    return c == CSV_SPACE ? 1 : 0;
}

struct Reading {
    Sheet sheet;
    SheetRow row;
    long line = 1;            // the row of the byte being fed
    bool quoted = false;      // the byte is inside a quoted field
    bool rowStarted = false;  // a byte of the current row has been seen
};

void endField(void* data, std::size_t size, void* reading) {
    static_cast<Reading*>(reading)->row.fields.emplace_back(static_cast<const char*>(data), size);
}

void endRow(int, void* reading) {
    auto& r = *static_cast<Reading*>(reading);
    r.sheet.rows.push_back(std::move(r.row));
    r.row = {};
    r.rowStarted = false;
}

using Parser = std::unique_ptr<csv_parser, void (*)(csv_parser*)>;

}  // namespace

Sheet readSheet(std::string_view text, char separator) {
    csv_parser state{};
    if (csv_init(&state, CSV_STRICT | CSV_STRICT_FINI) != 0) {
        return {{}, {{0, tr("cannot be read: out of memory")}}};
    }
    const Parser parser(&state, csv_free);
    csv_set_delim(parser.get(), static_cast<unsigned char>(separator));
    csv_set_space_func(parser.get(), isBlank);

    Reading r;
    // Fed one byte at a time, so that every row knows its number; a line end
    // inside quotes ends no row. Each quote toggles: a doubled one, twice.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (!r.rowStarted && c != '\r' && c != '\n' && c != ' ') {
            r.rowStarted = true;
            r.row.line = r.line;
        }
        if (csv_parse(parser.get(), &text[at], 1, endField, endRow, &r) != 1) {
            const bool stray = csv_error(parser.get()) == CSV_EPARSE;
            r.sheet.problems.emplace_back(
                r.row.line,
                stray ? tr("has a quote inside a field: put the whole field in quotes and write "
                           "each quote in it twice (\"\")")
                      : tr("cannot be read: out of memory"));
            // Start afresh on the next line.
            csv_fini(parser.get(), nullptr, nullptr, nullptr);
            r.row = {};
            r.rowStarted = false;
            const std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) {
                return std::move(r.sheet);
            }
            at = end;
        }
        r.quoted = r.quoted != (text[at] == '"');
        if (text[at] == '\n' && !r.quoted) {
            ++r.line;
        }
    }
    if (csv_fini(parser.get(), endField, endRow, &r) != 0) {
        r.sheet.problems.emplace_back(
            r.row.line, tr("has a quote that is never closed: close the quoted field with \""));
        r.row = {};
    }
    return std::move(r.sheet);
}

}  // namespace qr
