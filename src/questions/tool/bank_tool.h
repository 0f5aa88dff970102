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
// Where the tool writes besides out and err: dump's source text (a source
// is UTF-8 in a file, though out speaks the locale's character set), and,
// after a build that wrote a bank, the paths of its files (bankFiles of
// bank_writer.h), so that no caller names them itself.
struct BankToolSinks {
    std::ostream* source = nullptr;               // out when null
    std::vector<std::string>* written = nullptr;  // not told when null
};
int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                const BankToolSinks& sinks);

}  // namespace qr
