#pragma once
// The bank tool's messages about a source or a bank, told so that a file
// with the same fault on every line gives a few lines, not a flood: at most
// a few of each kind, then how many more there were, and at most a
// hundred in all.

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

inline constexpr std::size_t kMostOfAKind = 5;
inline constexpr std::size_t kMostTold = 100;

// What makes two messages the same kind: the text without what varies from
// one to the next, the numbers, the escaped bytes and what stands in quotes.
std::string messageKind(std::string_view message);

class Report {
  public:
    // name is the source's or the directory's, for the lines that count
    // what was left untold.
    Report(std::ostream& err, std::string name) : err_(err), name_(std::move(name)) {}

    // One message, a whole line without its line end; its kind, when empty,
    // is messageKind's.
    void add(std::string line, std::string kind = {});
    // Tells what was added, in order, within the limits, and forgets it.
    void tell();

  private:
    struct Line {
        std::string text;
        std::string kind;
    };
    std::ostream& err_;
    std::string name_;
    std::vector<Line> lines_;
};

}  // namespace qr
