#pragma once
// The quizroom-bank command: build a bank from its source, check a bank, dump
// it back to source. Kept apart from its main so it is tested in-process.

#include <iosfwd>
#include <string>
#include <vector>

namespace qr {

// The arguments after the program's name. Returns the exit status: 0 done,
// 1 a problem with the bank or its files (each told on err), 2 a wrong
// command line.
int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
// The same; after a build that wrote a bank, written holds the paths of its
// files (bankFiles of bank_writer.h), so that no caller names them itself.
int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                std::vector<std::string>& written);

}  // namespace qr
