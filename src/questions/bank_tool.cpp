#include "questions/bank_tool.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "questions/bank_source.h"
#include "questions/posix_files.h"

namespace qr {
namespace {

constexpr const char* kUsage =
    R"(usage: quizroom-bank build SOURCE DIR   write DIR/NUMMAX and DIR/PREGUNTA from SOURCE
       quizroom-bank check DIR          report every question of the bank in DIR that
                                        cannot be played as stored
       quizroom-bank dump DIR           print the bank in DIR in the source format
       quizroom-bank --help             show this text
)";

constexpr const char* kFormat = R"(
A bank's source is a UTF-8 text with one question a line:

    FLAG|QUESTION|ANSWER

  FLAG      one digit: 0 for a normal question, 1 to 9 for one that needs
            paper and pencil or other graphic material
  QUESTION  1 to 80 characters of code page 437 (capitals; it may begin
            with "¿" and should end in "?"), no control characters
  ANSWER    1 to 20 characters the game's keyboard can type: A to Z, 0 to 9,
            blank and Ñ

"|" cannot appear in a text, and no text begins or ends with a blank. Lines
starting with "#" are comments (topic headers such as "# GEOGRAFIA"); blank
lines are ignored. "Ñ" is written as itself; the bank files store it as "@",
so "@" itself may not be written. No question may repeat another.

build reports every bad line with its number and then writes nothing. check
reports by record number, dump writes the questions back (without comments),
and build of a dump gives the same files again. Every problem goes to the
error output and makes the exit status 1; a wrong command line gives 2.

The files: NUMMAX holds the count as digits and a line end (at most 1500);
PREGUNTA holds 102-byte records: the flag digit, a blank, the question padded
with blanks to 80 characters and the answer padded to 20.
)";

int usageError(std::ostream& err, const std::string& why) {
    err << "quizroom-bank: " << why << "\n" << kUsage;
    return 2;
}

std::string filePath(const std::string& directory, const char* name) {
    return (std::filesystem::path(directory) / name).string();
}

int build(const std::string& sourcePath, const std::string& directory, std::ostream& out,
          std::ostream& err) {
    std::ifstream in(sourcePath, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
        err << sourcePath << ": cannot be read\n";
        return 1;
    }
    const SourceBank bank = parseBankSource(text.str());
    for (const BankProblem& problem : bank.problems) {
        err << sourcePath << ":" << (problem.where > 0 ? std::to_string(problem.where) + ":" : "")
            << " " << problem.message << "\n";
    }
    if (!bank.problems.empty()) {
        err << sourcePath << ": " << bank.problems.size()
            << (bank.problems.size() == 1 ? " problem" : " problems") << ", no bank written\n";
        return 1;
    }
    if (const std::string failure = writeBank(directory, bank.questions); !failure.empty()) {
        err << failure << "\n";
        return 1;
    }
    out << directory << ": " << bank.questions.size() << " questions written\n";
    return 0;
}

StoredBank readStored(const std::string& directory) {
    PosixFileSystem files("");
    return readBank(files, filePath(directory, "NUMMAX"), filePath(directory, "PREGUNTA"));
}

int check(const std::string& directory, std::ostream& out, std::ostream& err) {
    const StoredBank bank = readStored(directory);
    const std::string records = filePath(directory, "PREGUNTA");
    long problems = 0;
    for (const std::string& failure : bank.failures) {
        err << failure << "\n";
        ++problems;
    }
    std::vector<long> numbers;
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        numbers.push_back(number);
        for (const std::string& problem : questionProblems(bank.questions[i])) {
            err << records << ": record " << number << ": " << problem << "\n";
            ++problems;
        }
    }
    for (const BankProblem& repeat : repeatedQuestions(bank.questions, numbers, "record")) {
        err << records << ": record " << repeat.where << ": " << repeat.message << "\n";
        ++problems;
    }
    if (problems > 0) {
        err << directory << ": " << problems << (problems == 1 ? " problem" : " problems") << "\n";
        return 1;
    }
    out << directory << ": " << bank.questions.size() << " questions, all fit to play\n";
    return 0;
}

int dump(const std::string& directory, std::ostream& out, std::ostream& err) {
    const StoredBank bank = readStored(directory);
    for (const std::string& failure : bank.failures) {
        err << failure << "\n";
    }
    if (!bank.failures.empty()) {
        return 1;
    }
    int status = 0;
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        if (const auto problem = sourceLineProblem(bank.questions[i])) {
            err << filePath(directory, "PREGUNTA") << ": record " << i + 1 << ": " << *problem
                << "\n";
            status = 1;
        }
        out << sourceLine(bank.questions[i]);
    }
    return status;
}

}  // namespace

int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) {
        return usageError(err, "no command given");
    }
    const std::string& command = arguments[0];
    const std::size_t operands = arguments.size() - 1;
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage << kFormat;
        return 0;
    }
    if (command == "build") {
        return operands == 2 ? build(arguments[1], arguments[2], out, err)
                             : usageError(err, "build needs SOURCE and DIR");
    }
    if (command == "check" || command == "dump") {
        if (operands != 1) {
            return usageError(err, command + " needs DIR");
        }
        return command == "check" ? check(arguments[1], out, err) : dump(arguments[1], out, err);
    }
    return usageError(err, "unknown command \"" + command + "\"");
}

}  // namespace qr
