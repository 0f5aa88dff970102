// What a file is by its first bytes, and the one line that says what to do
// with a document that is not a spreadsheet this tool reads. Apart from the
// XML and the unzipping, so that a build without them still names the file.
#include <array>

#include "i18n/messages.h"
#include "questions/format/workbook.h"

namespace qr {
namespace {

constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kEmptyZipMagic = "PK\x05\x06";
constexpr std::string_view kOleMagic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// An OLE file names its streams in UTF-16: the first one found says what
// the file holds. A password-protected .xlsx is an OLE file too.
struct OleStream {
    std::string_view name;
    const char* what;
    bool sheet;  // a workbook, which the spreadsheet can save again
};
constexpr std::array kOleStreams = {
    OleStream{"EncryptionInfo", mark("a workbook protected by a password"), true},
    OleStream{"Workbook", mark("an Excel 97-2003 workbook (.xls)"), true},
    OleStream{"Book", mark("an Excel 5.0/95 workbook (.xls)"), true},
    OleStream{"WordDocument", mark("a Word 97-2003 document (.doc)"), false},
    OleStream{"PowerPoint Document", mark("a PowerPoint 97-2003 presentation (.ppt)"), false},
};

std::string utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace

Container containerOf(std::string_view bytes) {
    if (bytes.substr(0, 4) == kZipMagic || bytes.substr(0, 4) == kEmptyZipMagic) {
        return Container::zip;
    }
    return bytes.substr(0, kOleMagic.size()) == kOleMagic ? Container::ole : Container::none;
}

std::string oleFailure(std::string_view bytes) {
    for (const OleStream& stream : kOleStreams) {
        if (bytes.find(utf16(stream.name)) != std::string_view::npos) {
            return stream.sheet
                       ? fill(tr("is %1$s, which cannot be read: open it and save it as .ods, "
                                 ".xlsx or CSV (File > Save As)"),
                              tr(stream.what))
                       : notASpreadsheet(tr(stream.what));
        }
    }
    return notASpreadsheet(tr("an old Office file"));
}

std::string notASpreadsheet(const std::string& what) {
    return fill(tr("is %1$s, not a spreadsheet: put its questions in a spreadsheet and save it as "
                   ".ods, .xlsx or CSV (File > Save As)"),
                what);
}

}  // namespace qr
