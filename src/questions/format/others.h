#pragma once
// OTRAS, the bank's optional third file: the other right answers of the
// records that have them. One text line a record, the record number and then
// each form, separated by "|":
//     734|TCHAIKOVSKY|CHAIKOVSKY
// Forms are code page 437 bytes as a player types them (capitals, "Ñ" as
// byte 165), at most eight a record; lines end in CR LF or LF. Pure: no
// file is opened here.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

constexpr std::size_t kMostOtherForms = 8;
// Far more than the longest OTRAS a full bank can have.
constexpr std::size_t kLargestOthers = std::size_t{1} << 20;

// The other forms by record number.
using OtherForms = std::map<long, std::vector<std::string>>;

struct OthersFile {
    OtherForms forms;            // of the good lines
    std::vector<long> badLines;  // line numbers of the lines that are not
};

// Reads OTRAS. A line that is not a record number up to 1500 followed by one
// to eight forms the line editor can give, or that repeats an earlier
// record, is bad and gives nothing.
OthersFile parseOthers(std::string_view text);

// The file for these forms, lines in record order, CR LF at each end.
// Records without forms get no line.
std::string othersText(const OtherForms& forms);

// Whether the line editor can give this text: 1 to 20 characters, no blank
// first, nothing but capitals, Ñ, digits, blanks and the signs between.
bool isTypeable(std::string_view cp437Text);

}  // namespace qr
