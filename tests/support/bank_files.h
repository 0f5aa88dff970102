#pragma once
// Small helpers the bank tests share: a file's bytes, a parsed source's
// problems as "LINE: message" lines, and a bank of questions made to order.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "questions/format/source.h"
#include "support/scratch_dir.h"

namespace qr {

using testing::readFile;

inline std::string problemsText(const SourceBank& bank) {
    std::string out;
    for (const BankProblem& p : bank.problems) {
        out += std::to_string(p.where) + ": " + p.message + "\n";
    }
    return out;
}

// count questions "PREGUNTA A1?" ... whose answers are the letter and the
// number (A1, A2...): each bank told apart from another by its letter.
inline std::vector<BankQuestion> letteredQuestions(char letter, int count) {
    std::vector<BankQuestion> made;
    for (int n = 1; n <= count; ++n) {
        const std::string answer = std::string(1, letter) + std::to_string(n);
        made.push_back({'0', "PREGUNTA " + answer + "?", answer});
    }
    return made;
}

}  // namespace qr
