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

// A source's bytes as its readers take them: UTF-8 with LF line ends.
struct SourceText {
    std::string utf8;
    std::vector<BankProblem> problems;  // bytes that stand for no character, by line
    std::vector<std::string> notes;
};
// Drops a byte order mark; takes CR for the line end of a file that has no
// LF at all (an old Mac's); reads bytes that are not valid UTF-8 as
// Windows-1252, which covers Latin-1, with a note.
SourceText decodeSource(std::string_view bytes);

}  // namespace qr
