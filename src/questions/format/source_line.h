#pragma once
// A stored question written back as a line of the text form (the dump).

#include <optional>
#include <string>
#include <vector>

#include "questions/format/record.h"

namespace qr {

// The question as a line of the text form, UTF-8, with its other right
// answers after the answer and its line end. A byte
// such a line cannot hold as it is (a control code, "|") is written as an
// escape such as \x07; sourceLineProblem then says why.
std::string sourceLine(const BankQuestion& question, const std::vector<std::string>& others = {});
std::optional<std::string> sourceLineProblem(const BankQuestion& question);

}  // namespace qr
