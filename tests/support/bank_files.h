#pragma once
// Small readers the bank tests share: a file's bytes, and a parsed source's
// problems as "LINE: message" lines.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "questions/format/source.h"

namespace qr {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string problemsText(const SourceBank& bank) {
    std::string out;
    for (const BankProblem& p : bank.problems) {
        out += std::to_string(p.where) + ": " + p.message + "\n";
    }
    return out;
}

}  // namespace qr
