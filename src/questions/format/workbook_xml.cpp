// The XML of an .ods and of an .xlsx as rows of cells, read by expat. Names
// are compared without their namespace prefix (writers choose their own:
// Excel none, some libraries "x:"), and a document type declaration, which
// neither format has, is refused so that no entity is ever expanded.
#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>

#include "i18n/messages.h"
#include "questions/format/text.h"
#include "questions/format/workbook.h"
#include "screen/charset/cp437.h"

namespace qr {
namespace {

constexpr char kNamespaceEnd = '\x01';

std::string_view localName(const char* name) {
    const std::string_view whole(name);
    const std::size_t end = whole.rfind(kNamespaceEnd);
    return end == std::string_view::npos ? whole : whole.substr(end + 1);
}

// The value of the attribute with this local name, if any.
std::optional<std::string_view> attribute(const char** attributes, std::string_view local) {
    for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
        if (localName(attributes[i]) == local) {
            return std::string_view(attributes[i + 1]);
        }
    }
    return std::nullopt;
}

// A whole number from 1 up, at most limit (a bigger one is limit); fallback
// when the text is not one.
long boundedCount(std::optional<std::string_view> text, long limit, long fallback) {
    if (!text) {
        return fallback;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error == std::errc::result_out_of_range) {
        return limit;
    }
    if (error != std::errc() || end != text->data() + text->size() || value < 1) {
        return fallback;
    }
    return std::min(value, limit);
}

// One pass of expat over a part, in the encoding it declares (UTF-8, or
// UTF-16, which the formats allow); the handler's hooks see local names.
class XmlPass {
  public:
    virtual ~XmlPass() = default;

    // Parses xml; false with failure set when it is not well formed or a
    // hook stopped it.
    bool run(std::string_view xml, std::string& failure) {
        using Parser = std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)>;
        const Parser parser(XML_ParserCreateNS(nullptr, kNamespaceEnd), XML_ParserFree);
        if (!parser) {
            failure = tr("cannot be read: out of memory");
            return false;
        }
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(
            parser_,
            [](void* self, const char* name, const char** attributes) {
                static_cast<XmlPass*>(self)->start(localName(name), attributes);
            },
            [](void* self, const char* name) {
                static_cast<XmlPass*>(self)->end(localName(name));
            });
        XML_SetCharacterDataHandler(parser_, [](void* self, const char* text, int length) {
            static_cast<XmlPass*>(self)->text(
                std::string_view(text, static_cast<std::size_t>(length)));
        });
        XML_SetStartDoctypeDeclHandler(parser_,
                                       [](void* self, const char*, const char*, const char*, int) {
                                           static_cast<XmlPass*>(self)->stop(
                                               tr("has a document type declaration, which no "
                                                  "spreadsheet writes"));
                                       });
        const auto status = XML_Parse(parser_, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
        if (!stopped_.empty()) {
            failure = stopped_;
            return false;
        }
        if (status != XML_STATUS_OK) {
            failure =
                fill(tr("is damaged: its XML is not well formed (%1$s at line %2$s)"),
                     XML_ErrorString(XML_GetErrorCode(parser_)), XML_GetCurrentLineNumber(parser_));
            return false;
        }
        return true;
    }

  protected:
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
    // Ends the pass with this failure.
    void stop(std::string failure) {
        if (stopped_.empty()) {
            stopped_ = std::move(failure);
            XML_StopParser(parser_, XML_FALSE);
        }
    }

  private:
    XML_Parser parser_ = nullptr;
    std::string stopped_;
};

std::string tooManyCells() {
    return fill(tr("has more than %1$s cells in its sheet: is it the right file?"),
                kLargestCellCount);
}

// The rows of a sheet as they are read: empty rows and the empty cells at a
// row's end are left out, as CSV leaves them, and every kept cell is counted.
class RowBuilder {
  public:
    // A row's cells, numbered line; false when the sheet would grow too large.
    bool add(long line, std::vector<std::string>&& fields) {
        while (!fields.empty() && fields.back().empty()) {
            fields.pop_back();
        }
        if (fields.empty()) {
            return true;
        }
        cells_ += fields.size();
        if (cells_ > kLargestCellCount) {
            return false;
        }
        sheet.rows.push_back({line, std::move(fields)});
        return true;
    }
    // Room for count more cells.
    bool room(std::size_t count) const { return cells_ + count <= kLargestCellCount; }

    Sheet sheet;

  private:
    std::size_t cells_ = 0;
};

// ----- OpenDocument -----

// content.xml: office:spreadsheet holds table:table elements, each of
// table:table-row (perhaps inside row groups and header rows) of
// table:table-cell and table:covered-table-cell, either repeated by an
// attribute. A cell shows its text:p paragraphs (one a line), whose
// text:s, text:tab and text:line-break stand for blanks, a tab and a line
// break; an office:annotation inside it is a note, not its text.
class OdsPass : public XmlPass {
  public:
    explicit OdsPass(std::string_view wanted) : wanted_(wanted) {}

    RowBuilder rows;
    std::vector<std::string> names;
    bool found = false;

  protected:
    void start(std::string_view name, const char** attributes) override {
        if (name == "table" && tableDepth_++ == 0) {
            names.emplace_back(attribute(attributes, "name").value_or(""));
            reading_ = !found && (wanted_.empty() || names.back() == wanted_);
            found = found || reading_;
            line_ = 1;
            return;
        }
        if (!reading_ || tableDepth_ != 1) {
            return;
        }
        if (name == "table-row") {
            rowRepeat_ =
                boundedCount(attribute(attributes, "number-rows-repeated"), kLargestRow, 1);
            cells_.clear();
            emptyCells_ = 0;
        } else if (name == "table-cell" || name == "covered-table-cell") {
            inCell_ = true;
            columnRepeat_ =
                boundedCount(attribute(attributes, "number-columns-repeated"), kLargestColumn, 1);
            cell_.clear();
            paragraphs_ = 0;
            value_.clear();
            for (const char* held :
                 {"value", "date-value", "time-value", "boolean-value", "string-value"}) {
                if (const auto v = attribute(attributes, held)) {
                    value_ = *v;
                }
            }
        } else if (inCell_ && name == "annotation") {
            ++noteDepth_;
        } else if (inCell_ && noteDepth_ == 0) {
            inCellElement(name, attributes);
        }
    }

    void end(std::string_view name) override {
        if (name == "table" && --tableDepth_ == 0) {
            reading_ = false;
            return;
        }
        if (!reading_ || tableDepth_ != 1) {
            return;
        }
        if (inCell_ && name == "annotation") {
            --noteDepth_;
        } else if (name == "table-cell" || name == "covered-table-cell") {
            endCell();
        } else if (name == "table-row") {
            endRow();
        } else if (name == "p" && inCell_ && noteDepth_ == 0) {
            inParagraph_ = false;
        }
    }

    void text(std::string_view chunk) override {
        if (inParagraph_ && noteDepth_ == 0) {
            cell_ += chunk;
        }
    }

  private:
    void inCellElement(std::string_view name, const char** attributes) {
        if (name == "p" || name == "h") {
            if (paragraphs_++ > 0) {
                cell_ += '\n';  // a line break in the cell
            }
            inParagraph_ = true;
        } else if (!inParagraph_) {
            return;
        } else if (name == "s") {
            const long count = boundedCount(attribute(attributes, "c"), kLargestColumn, 1);
            cell_.append(static_cast<std::size_t>(count), ' ');
        } else if (name == "tab") {
            cell_ += '\t';
        } else if (name == "line-break") {
            cell_ += '\n';
        }
    }

    void endCell() {
        inCell_ = false;
        inParagraph_ = false;
        noteDepth_ = 0;
        if (paragraphs_ == 0) {
            cell_ = value_;  // written by hand, without its shown text
        }
        const auto count = static_cast<std::size_t>(columnRepeat_);
        if (cell_.empty()) {
            emptyCells_ += count;  // kept only if a filled cell follows
            return;
        }
        // A row has at most kLargestColumn columns; what lies beyond is not shown.
        const std::size_t room = static_cast<std::size_t>(kLargestColumn) -
                                 std::min<std::size_t>(cells_.size(), kLargestColumn);
        const std::size_t empties = std::min(emptyCells_, room);
        const std::size_t copies = std::min(count, room - empties);
        if (!rows.room(cells_.size() + empties + copies)) {
            stop(tooManyCells());
            return;
        }
        cells_.resize(cells_.size() + empties);
        cells_.insert(cells_.end(), copies, cell_);
        emptyCells_ = 0;
    }

    void endRow() {
        // Empty rows, however many a repeat stands for, only move the count
        // on; no row lies past a spreadsheet's last. The blanks at a row's
        // end go first, once: a row of blanks repeated a million times is
        // then no work at all.
        while (!cells_.empty() && cells_.back().empty()) {
            cells_.pop_back();
        }
        const long copies =
            std::min(rowRepeat_, kLargestRow + 1 - std::min(line_, kLargestRow + 1));
        for (long copy = 0; copy < copies && !cells_.empty(); ++copy) {
            std::vector<std::string> fields = cells_;
            if (!rows.add(line_ + copy, std::move(fields))) {
                stop(tooManyCells());
                return;
            }
        }
        line_ = std::min(line_ + rowRepeat_, kLargestRow + 1);
    }

    std::string_view wanted_;
    int tableDepth_ = 0;
    bool reading_ = false;
    long line_ = 1;  // the row number of the next row
    long rowRepeat_ = 1;
    std::vector<std::string> cells_;
    std::size_t emptyCells_ = 0;
    bool inCell_ = false;
    bool inParagraph_ = false;
    int noteDepth_ = 0;
    int paragraphs_ = 0;
    long columnRepeat_ = 1;
    std::string cell_;
    std::string value_;
};

// ----- Office Open XML -----

// Excel writes a character XML cannot hold (a control code) as _xHHHH_, and
// a literal "_x" as _x005F_x.
std::string unescapedXlsx(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        unsigned code = 0;
        if (text[at] == '_' && at + 6 < text.size() && text[at + 1] == 'x' && text[at + 6] == '_') {
            const char* digits = text.data() + at + 2;
            const auto [end, error] = std::from_chars(digits, digits + 4, code, 16);
            if (error == std::errc() && end == digits + 4) {
                appendUtf8(out, static_cast<char32_t>(code));
                at += 6;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

// The texts of sharedStrings.xml, one per si element: its t, or its rich
// text runs (r) joined; a phonetic reading (rPh) is not part of it. Kept in
// one string with their ends, as a table of many texts may be large.
class SharedStringsPass : public XmlPass {
  public:
    std::string texts;
    std::vector<std::size_t> ends;

    std::string_view at(std::size_t index) const {
        const std::size_t from = index == 0 ? 0 : ends[index - 1];
        return std::string_view(texts).substr(from, ends[index] - from);
    }

  protected:
    void start(std::string_view name, const char**) override {
        if (name == "si") {
            inItem_ = true;
            item_.clear();
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "t" && inItem_ && phonetic_ == 0) {
            inText_ = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "si") {
            texts += unescapedXlsx(item_);
            ends.push_back(texts.size());
            inItem_ = false;
            // A sheet can use no more texts than it has cells.
            if (ends.size() > kLargestCellCount) {
                stop(tooManyCells());
            }
        } else if (name == "rPh") {
            --phonetic_;
        } else if (name == "t") {
            inText_ = false;
        }
    }
    void text(std::string_view chunk) override {
        if (inText_) {
            item_ += chunk;
        }
    }

  private:
    bool inItem_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
    std::string item_;
};

// "BC12" to column 55 (A is 1); 0 when it names none.
long columnOf(std::string_view reference) {
    long column = 0;
    for (char c : reference) {
        if (c < 'A' || c > 'Z') {
            break;
        }
        column = column * 26 + (c - 'A' + 1);
        if (column > kLargestColumn) {
            return kLargestColumn + 1;
        }
    }
    return column;
}

// A worksheet: sheetData holds row elements (r, their number) of c
// elements (r, their reference; t, their type): a shared string's index
// (s), an inline string (inlineStr, in is), a formula's text (str), an
// error (e), a truth value (b), a date (d), or a number. A formula (f) is
// not shown; its value (v) is.
class WorksheetPass : public XmlPass {
  public:
    explicit WorksheetPass(const SharedStringsPass& shared) : shared_(shared) {}

    RowBuilder rows;

  protected:
    void start(std::string_view name, const char** attributes) override {
        if (name == "row") {
            line_ = boundedCount(attribute(attributes, "r"), kLargestRow, line_ + 1);
            cells_.clear();
            column_ = 0;
        } else if (name == "c") {
            const auto reference = attribute(attributes, "r");
            const long named = reference ? columnOf(*reference) : 0;
            column_ = named > 0 ? named : column_ + 1;
            type_ = attribute(attributes, "t").value_or("n");
            value_.clear();
            inline_.clear();
        } else if (name == "v") {
            inValue_ = true;
        } else if (name == "is") {
            inInline_ = true;
        } else if (name == "rPh") {
            ++phonetic_;
        } else if (name == "t" && inInline_ && phonetic_ == 0) {
            inText_ = true;
        }
    }

    void end(std::string_view name) override {
        if (name == "v") {
            inValue_ = false;
        } else if (name == "t") {
            inText_ = false;
        } else if (name == "rPh") {
            --phonetic_;
        } else if (name == "is") {
            inInline_ = false;
        } else if (name == "c") {
            endCell();
        } else if (name == "row" && !rows.add(line_, std::move(cells_))) {
            stop(tooManyCells());
        }
    }

    void text(std::string_view chunk) override {
        if (inValue_) {
            value_ += chunk;
        } else if (inText_) {
            inline_ += chunk;
        }
    }

  private:
    void endCell() {
        std::string shown;
        if (type_ == "s") {
            std::size_t index = 0;
            const auto [end, error] =
                std::from_chars(value_.data(), value_.data() + value_.size(), index);
            if (error != std::errc() || end != value_.data() + value_.size() ||
                index >= shared_.ends.size()) {
                stop(fill(tr("is damaged: a cell of row %1$s names a shared text that is not "
                             "there"),
                          line_));
                return;
            }
            shown = shared_.at(index);
        } else if (type_ == "inlineStr") {
            shown = unescapedXlsx(inline_);
        } else if (type_ == "str" || type_ == "e" || type_ == "d") {
            shown = unescapedXlsx(value_);
        } else if (type_ == "b") {
            shown = value_.empty() ? "" : value_ == "0" ? "FALSO" : "VERDADERO";
        } else if (!value_.empty()) {
            shown = shownNumber(value_);
        }
        if (shown.empty() || column_ > kLargestColumn) {
            return;  // an empty cell, or one beyond the last column
        }
        const auto index = static_cast<std::size_t>(column_ - 1);
        if (index >= cells_.size()) {
            if (!rows.room(index + 1)) {
                stop(tooManyCells());
                return;
            }
            cells_.resize(index + 1);
        }
        cells_[index] = std::move(shown);
    }

    const SharedStringsPass& shared_;
    long line_ = 0;
    long column_ = 0;
    std::string type_;
    std::string value_;
    std::string inline_;
    std::vector<std::string> cells_;
    bool inValue_ = false;
    bool inInline_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

// workbook.xml: the sheets in their order, each a name and a relation's id.
class WorkbookPass : public XmlPass {
  public:
    std::vector<std::pair<std::string, std::string>> sheets;

  protected:
    void start(std::string_view name, const char** attributes) override {
        if (name == "sheet") {
            sheets.emplace_back(attribute(attributes, "name").value_or(""),
                                attribute(attributes, "id").value_or(""));
        }
    }
    void end(std::string_view) override {}
};

// A .rels part: each relation's id, the last word of its type, its target.
struct Relation {
    std::string id;
    std::string type;
    std::string target;
};
class RelationsPass : public XmlPass {
  public:
    std::vector<Relation> relations;

    // The target of the first relation whose field (id or type) is value.
    const std::string* find(std::string Relation::*field, std::string_view value) const {
        const auto found = std::find_if(relations.begin(), relations.end(),
                                        [&](const Relation& r) { return r.*field == value; });
        return found == relations.end() ? nullptr : &found->target;
    }

  protected:
    void start(std::string_view name, const char** attributes) override {
        if (name != "Relationship") {
            return;
        }
        const std::string_view type = attribute(attributes, "Type").value_or("");
        relations.push_back({std::string(attribute(attributes, "Id").value_or("")),
                             std::string(type.substr(type.rfind('/') + 1)),
                             std::string(attribute(attributes, "Target").value_or(""))});
    }
    void end(std::string_view) override {}
};

// A relation's target in xl/ as the zip names it: "/xl/a.xml" or "a.xml".
std::string partName(std::string_view target) {
    if (!target.empty() && target.front() == '/') {
        return std::string(target.substr(1));
    }
    return "xl/" + std::string(target);
}

// The sheets' names for a message: the first few, as a planted file may
// have thousands.
std::string joined(const std::vector<std::string>& names) {
    constexpr std::size_t kNamed = 10;
    std::string out;
    for (std::size_t i = 0; i < std::min(names.size(), kNamed); ++i) {
        out += (i == 0 ? "«" : ", «") + shownUtf8(names[i]) + "»";
    }
    if (names.size() > kNamed) {
        const std::size_t more = names.size() - kNamed;
        out += fill(trn(" and %1$s more", " and %1$s more", more), more);
    }
    return out;
}

std::string noSuchSheet(std::string_view wanted, const std::vector<std::string>& names) {
    return fill(tr("has no sheet \"%1$s\": its sheets are %2$s"), shownUtf8(wanted), joined(names));
}

// A part that must be there, or the failure that it is not.
std::optional<std::string> needed(WorkbookParts& parts, std::string_view name,
                                  WorkbookSheet& read) {
    Part part = parts.part(name);
    if (!part.failure.empty()) {
        read.failure = part.failure;
        return std::nullopt;
    }
    if (!part.found) {
        read.failure = fill(tr("is damaged: it lacks its part %1$s"), shownUtf8(name));
        return std::nullopt;
    }
    return std::move(part.bytes);
}

WorkbookSheet readOds(WorkbookParts& parts, std::string_view wanted) {
    WorkbookSheet read;
    const auto content = needed(parts, "content.xml", read);
    if (!content) {
        return read;
    }
    std::vector<std::string> names;
    read.sheet = odsSheet(*content, wanted, read.failure, &names);
    if (read.failure.empty()) {
        const auto chosen =
            wanted.empty() ? names.begin() : std::find(names.begin(), names.end(), wanted);
        read.sheetName = chosen == names.end() ? "" : *chosen;
    }
    return read;
}

WorkbookSheet readXlsx(WorkbookParts& parts, std::string_view wanted) {
    WorkbookSheet read;
    const auto workbook = needed(parts, "xl/workbook.xml", read);
    if (!workbook) {
        return read;
    }
    WorkbookPass sheets;
    if (!sheets.run(*workbook, read.failure)) {
        return read;
    }
    std::vector<std::string> names;
    for (const auto& sheet : sheets.sheets) {
        names.push_back(sheet.first);
    }
    const auto chosen =
        wanted.empty() ? sheets.sheets.begin()
                       : std::find_if(sheets.sheets.begin(), sheets.sheets.end(),
                                      [&](const auto& sheet) { return sheet.first == wanted; });
    if (chosen == sheets.sheets.end()) {
        read.failure =
            wanted.empty() ? tr("is damaged: it has no sheet") : noSuchSheet(wanted, names);
        return read;
    }
    const auto relationsXml = needed(parts, "xl/_rels/workbook.xml.rels", read);
    RelationsPass relations;
    if (!relationsXml || !relations.run(*relationsXml, read.failure)) {
        return read;
    }
    const std::string* target = relations.find(&Relation::id, chosen->second);
    if (target == nullptr) {
        read.failure = fill(tr("is damaged: it lacks its part %1$s"), shownUtf8(chosen->second));
        return read;
    }
    std::string shared;
    if (const std::string* sharedTarget = relations.find(&Relation::type, "sharedStrings")) {
        const auto bytes = needed(parts, partName(*sharedTarget), read);
        if (!bytes) {
            return read;
        }
        shared = std::move(*bytes);
    }
    const auto sheetXml = needed(parts, partName(*target), read);
    if (!sheetXml) {
        return read;
    }
    read.sheet = xlsxSheet(*sheetXml, shared, read.failure);
    read.sheetName = chosen->first;
    return read;
}

// The kinds of zip that are documents of another sort, by a part only they have.
struct OtherZip {
    const char* part;
    const char* what;
};
constexpr OtherZip kOtherZips[] = {
    {"word/document.xml", mark("a Word document (.docx)")},
    {"ppt/presentation.xml", mark("a PowerPoint presentation (.pptx)")},
};

// OpenDocument's kinds, by the mimetype part.
struct OtherOpenDocument {
    std::string_view mimetype;
    const char* what;
};
constexpr std::string_view kOdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";
constexpr OtherOpenDocument kOtherOpenDocuments[] = {
    {"application/vnd.oasis.opendocument.text", mark("a text document (.odt)")},
    {"application/vnd.oasis.opendocument.presentation", mark("a presentation (.odp)")},
    {"application/vnd.oasis.opendocument.graphics", mark("a drawing (.odg)")},
};

}  // namespace

#if defined(__cpp_lib_to_chars)
std::string shownNumber(std::string_view value) {
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)) {
        return std::string(value);
    }
    char out[32];
    if (number == std::trunc(number) && std::fabs(number) < 1e15) {
        const auto whole = static_cast<long long>(number);
        return std::string(out, std::to_chars(out, out + sizeof out, whole).ptr);
    }
    return std::string(out, std::to_chars(out, out + sizeof out, number).ptr);
}
#else
// The page's C++ library has no floating-point from_chars or to_chars: its
// C library's, whose numbers have a point in every locale (musl's), the
// shortest of the precisions that read back the same.
std::string shownNumber(std::string_view value) {
    const std::string text(value);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(number)) {
        return text;
    }
    if (number == std::trunc(number) && std::fabs(number) < 1e15) {
        return std::to_string(static_cast<long long>(number));
    }
    char out[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(out, sizeof out, "%.*g", precision, number);
        if (std::strtod(out, nullptr) == number) {
            break;
        }
    }
    return out;
}
#endif

Sheet odsSheet(std::string_view contentXml, std::string_view sheetName, std::string& failure,
               std::vector<std::string>* sheetNames) {
    OdsPass pass(sheetName);
    if (!pass.run(contentXml, failure)) {
        return {};
    }
    if (!pass.found) {
        failure = sheetName.empty() ? tr("is damaged: it has no sheet")
                                    : noSuchSheet(sheetName, pass.names);
        return {};
    }
    if (sheetNames != nullptr) {
        *sheetNames = pass.names;
    }
    return std::move(pass.rows.sheet);
}

Sheet xlsxSheet(std::string_view sheetXml, std::string_view sharedStringsXml,
                std::string& failure) {
    SharedStringsPass shared;
    if (!sharedStringsXml.empty() && !shared.run(sharedStringsXml, failure)) {
        return {};
    }
    WorksheetPass pass(shared);
    if (!pass.run(sheetXml, failure)) {
        return {};
    }
    return std::move(pass.rows.sheet);
}

WorkbookSheet readWorkbookParts(WorkbookParts& parts, std::string_view sheetName) {
    Part mimetype = parts.part("mimetype");
    if (!mimetype.failure.empty()) {
        return {{}, {}, mimetype.failure};
    }
    if (mimetype.found) {
        const std::string_view kind(mimetype.bytes);
        if (kind.substr(0, kOdsMimetype.size()) == kOdsMimetype) {  // or its "-template"
            return readOds(parts, sheetName);
        }
        for (const OtherOpenDocument& other : kOtherOpenDocuments) {
            if (kind.substr(0, other.mimetype.size()) == other.mimetype) {
                return {{}, {}, notASpreadsheet(tr(other.what))};
            }
        }
    }
    Part workbook = parts.part("xl/workbook.xml");
    if (!workbook.failure.empty() || workbook.found) {
        return readXlsx(parts, sheetName);
    }
    for (const OtherZip& other : kOtherZips) {
        if (parts.part(other.part).found) {
            return {{}, {}, notASpreadsheet(tr(other.what))};
        }
    }
    return {
        {}, {}, notASpreadsheet(mimetype.found ? tr("an OpenDocument file") : tr("a zip file"))};
}

}  // namespace qr
