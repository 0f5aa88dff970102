// The rows of a CSV or TSV source in the page, where libcsv does not exist:
// the page's own CSV parser splits them, and they go on to the very checks
// the bank tool makes of any spreadsheet.

#include <emscripten.h>

#include <charconv>
#include <string>
#include <string_view>

#include "i18n/messages.h"
#include "questions/format/spreadsheet.h"

namespace qr {
namespace {

// Parses the text with the separator and keeps the result in the page;
// returns its length in bytes. The result is, for each row, "R row count"
// and for each field " length:bytes"; for each problem "P row length:kind",
// the kind "unclosed" or "stray"; every item ends with a line feed.
EM_JS(int, pageParseSheet, (const char* text, int length, int separator), {
    return Module.quizroomPage.parseSheet(UTF8ToString(text, length),
                                          String.fromCharCode(separator));
});
EM_JS(void, pageTakeSheet, (char* out, int length),
      { Module.quizroomPage.takeSheet(out, length); });

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }
    char item() { return text_[at_++]; }
    long number() {
        while (at_ < text_.size() && text_[at_] == ' ') {
            ++at_;
        }
        long value = 0;
        const auto [end, error] =
            std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        at_ = static_cast<std::size_t>(end - text_.data());
        return error == std::errc() ? value : 0;
    }
    // " length:bytes" or "length:bytes"
    std::string counted() {
        const auto length = static_cast<std::size_t>(number());
        ++at_;  // the colon
        std::string bytes(text_.substr(at_, length));
        at_ += length;
        return bytes;
    }
    void endItem() {
        while (at_ < text_.size() && text_[at_++] != '\n') {
        }
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// What the bank tool says of a row it cannot read, in the words libcsv's
// reader uses, so that both builds speak alike.
std::string problemOf(const std::string& kind) {
    return kind == "unclosed"
               ? tr("has a quote that is never closed: close the quoted field with \"")
               : tr("has a quote inside a field: put the whole field in quotes and write "
                    "each quote in it twice (\"\")");
}

}  // namespace

// csvSeparator is the tool's own (separator.cpp), apart from libcsv.

Sheet readSheet(std::string_view text, char separator) {
    const int length = pageParseSheet(text.data(), static_cast<int>(text.size()),
                                      static_cast<unsigned char>(separator));
    std::string encoded(static_cast<std::size_t>(length), '\0');
    pageTakeSheet(encoded.data(), length);

    Sheet sheet;
    Reader reader(encoded);
    while (!reader.done()) {
        const char kind = reader.item();
        if (kind == 'R') {
            SheetRow row;
            row.line = reader.number();
            const long fields = reader.number();
            for (long i = 0; i < fields; ++i) {
                row.fields.push_back(reader.counted());
            }
            sheet.rows.push_back(std::move(row));
        } else if (kind == 'P') {
            const long line = reader.number();
            sheet.problems.emplace_back(line, problemOf(reader.counted()));
        }
        reader.endItem();
    }
    return sheet;
}

}  // namespace qr
