#pragma once
// A source's bytes decoded to the UTF-8 its readers take.

#include <string>
#include <string_view>
#include <vector>

namespace qr {

// Something wrong, at a source line or a record number (0: the whole bank).
struct BankProblem {
    long where = 0;
    std::string message;
};

// The character set a source was written in.
enum class SourceEncoding { utf8, windows1252, utf16le, utf16be };

// A source's bytes as its readers take them: UTF-8 with LF line ends.
struct SourceText {
    std::string utf8;
    std::vector<BankProblem> problems;  // bytes that stand for no character, by line
    std::vector<std::string> notes;
    SourceEncoding encoding = SourceEncoding::utf8;
};
// Reads UTF-16 (Excel's "Unicode text"), little- or big-endian, by its byte
// order mark or, without one, by its zero bytes; drops a UTF-8 byte order
// mark; takes CR for the line end of a file that has no LF at all (an old
// Mac's); reads bytes that are not valid UTF-8 as Windows-1252, which
// covers Latin-1, with a note.
SourceText decodeSource(std::string_view bytes);

}  // namespace qr
