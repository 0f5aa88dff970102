#include "questions/tool/bank_tool.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

#include "i18n/messages.h"
#include "questions/format/files.h"
#include "questions/format/source.h"
#include "questions/format/text.h"
#include "questions/format/workbook.h"
#include "questions/tool/bank_writer.h"
#include "questions/tool/fairness.h"
#include "questions/tool/report.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    mark(R"(usage: quizroom-bank build [--topic NAME[,NAME...]] [--sheet NAME]
                           [--wait SECONDS] SOURCE DIR
                                   write DIR/NUMMAX, DIR/PREGUNTA and DIR/OTRAS
                                   from SOURCE
                                   (only the questions of the topics named)
       quizroom-bank check [--strict] [--sheet NAME] [--wait SECONDS] SOURCE|DIR
                                   report what keeps a source or a built bank
                                   from being played, and warn about answers a
                                   player could lose unfairly
       quizroom-bank topics [--sheet NAME] SOURCE
                                   list the topics of SOURCE and their questions
       quizroom-bank dump DIR      print the bank in DIR as a source
       quizroom-bank --help        show this text and the source format
)");

constexpr const char* kFormat = mark(R"text(
A source is a text with one question a line, in UTF-8 (a file that is not
is read as Windows-1252, with a note); LF, CR LF or CR line ends:

    FLAG|QUESTION|ANSWER|OTHER...|~NEAR...

  FLAG      one digit: 0 for a normal question, 1 to 9 for one that needs
            paper and pencil or other graphic material
  QUESTION  up to 80 characters the game can show (it may begin with "¿")
  ANSWER    up to 20 characters the players can type: A to Z, Ñ, 0 to 9 and
            blanks; what a player would most likely type
  OTHER     none or more other answers a player could type that are just as
            right (another spelling or name): stored in OTRAS, they score in
            full as the answer does
  ~NEAR     none or more misspellings a player could make, which should
            score half: kept in the source only, check judges each one as
            the game would

Small letters become capitals and accents are dropped (á to A, ü to U, ñ to
Ñ). "|" and "@" cannot appear in a text, and no text begins or ends with a
blank; no word is longer than the game's rows of 64. Lines starting with
"#" are comments; one that is a name, in capitals ("# ARTE Y CINE") or of
one to three words of letters alone ("# Historia", "# Geografía"), names the
topic of the questions after it. Blank lines are ignored. No question may
repeat another; at most 1500 questions.

A spreadsheet saved as .csv (comma or semicolon) or .tsv, in UTF-8, UTF-16
or Windows-1252, serves too: one question a row, in columns named by an
optional header row, in any case and with accents or without: QUESTION or
PREGUNTA, ANSWER or RESPUESTA, and as needed FLAG (MARCA, BANDERA,
GRAFICO), OTHER (OTRA, OTRAS, OTRA RESPUESTA), CLOSE (CASI), both of which
may repeat, and TOPIC (TEMA), the row's topic: a blank TOPIC cell takes the
topic above it. The header may also name them in Catalan, Galician, Basque,
French, Portuguese, Italian or German. Without a header, two columns are
the question and the answer (flag 0), three or more the flag, the
question, the answer and other answers; anywhere, a form with "~" first is
a near miss.

build reports every bad line as SOURCE:LINE (a spreadsheet's row as
SOURCE: row N, as the sheet numbers it) and then writes nothing; it
renames its new files into place in an order that leaves a whole bank at
every moment, and on a failure puts the old bank back. Builds into one
directory take turns, and the next build or check finishes one that was
killed. check warns about an answer in figures whose question does not say
"(EN CIFRAS)", a number written with a thousands dot, an answer that begins
with an article, an other answer repeated and a near miss that scores
nothing or in full; with --strict, all but the article make the exit
status 1. check DIR also names a count that disagrees with the records.
dump writes a bank back as a source, other answers included, and build of
a dump gives the same files again. Problems go to the error output and
make the exit status 1; a wrong command line gives 2.
)text");

constexpr const char* kWorkbooks = mark(R"text(
A workbook saved as .ods or .xlsx (by LibreOffice Calc, Excel or another)
serves as it is, as a spreadsheet saved as CSV does: its first sheet, or
the one that --sheet NAME names after build, check or topics. Its cells are
read as the sheet shows them, and problems name its rows as the sheet
numbers them. An old Excel file (.xls) must be saved again as .ods, .xlsx
or CSV first.
)text");

// One line for the fault and a pointer to the help, as GNU tools answer a
// wrong command line: the whole help would bury the line that matters.
int usageError(std::ostream& err, const std::string& why) {
    err << "quizroom-bank: " << why << "\n"
        << tr("Try 'quizroom-bank --help' for more information.\n");
    return 2;
}

constexpr long kLongestWait = 86400;  // a day

struct Arguments {
    bool strict = false;
    std::optional<long> wait;  // seconds, for another build's lock
    std::string sheet;         // of a workbook source; empty: its first
    std::vector<std::string> topics;
    std::vector<std::string> operands;
};

// The names of "--topic A,B", each without the blanks around it.
bool addTopics(const std::string& names, std::vector<std::string>& topics, std::string& error) {
    for (std::size_t from = 0;;) {
        const std::size_t comma = names.find(',', from);
        const std::string name = names.substr(from, comma - from);
        const std::size_t first = name.find_first_not_of(' ');
        if (first == std::string::npos) {
            error = tr("--topic needs a topic's name between the commas");
            return false;
        }
        topics.push_back(name.substr(first, name.find_last_not_of(' ') - first + 1));
        if (comma == std::string::npos) {
            return true;
        }
        from = comma + 1;
    }
}

// The seconds of "--wait N": digits alone, at most a day.
bool parseWait(const std::string& value, std::optional<long>& wait, std::string& error) {
    const bool digits = !value.empty() && value.size() <= 6 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    const auto seconds = digits ? leadingNumber(value) : std::nullopt;
    if (!seconds || *seconds > kLongestWait) {
        error = fill(tr("--wait takes a number of seconds from 0 to %1$s, not \"%2$s\""),
                     kLongestWait, shownUtf8(value));
        return false;
    }
    wait = *seconds;
    return true;
}

// The options that parseArguments leaves: --wait, or an unknown one.
bool takeOption(const std::vector<std::string>& arguments, std::size_t& i, Arguments& parsed,
                std::string& error) {
    const std::string& argument = arguments[i];
    if (argument != "--wait" && argument.rfind("--wait=", 0) != 0) {
        error = fill(tr("unknown option \"%1$s\""), shownUtf8(argument));
        return false;
    }
    const bool joined = argument != "--wait";
    if (!joined && ++i == arguments.size()) {
        error = tr("--wait needs a number of seconds");
        return false;
    }
    return parseWait(joined ? argument.substr(7) : arguments[i], parsed.wait, error);
}

std::optional<Arguments> parseArguments(const std::vector<std::string>& arguments,
                                        std::string& error) {
    Arguments parsed;
    bool optionsEnd = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
            parsed.operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--strict") {
            parsed.strict = true;
        } else if (argument.rfind("--topic=", 0) == 0) {
            if (!addTopics(argument.substr(8), parsed.topics, error)) {
                return std::nullopt;
            }
        } else if (argument.rfind("--sheet=", 0) == 0) {
            parsed.sheet = argument.substr(8);
        } else if (argument == "--sheet") {
            if (++i == arguments.size()) {
                error = tr("--sheet needs a sheet's name");
                return std::nullopt;
            }
            parsed.sheet = arguments[i];
        } else if (argument == "--topic") {
            if (++i == arguments.size()) {
                error = tr("--topic needs a topic's name");
                return std::nullopt;
            }
            if (!addTopics(arguments[i], parsed.topics, error)) {
                return std::nullopt;
            }
        } else if (!takeOption(arguments, i, parsed, error)) {
            return std::nullopt;
        }
    }
    if (!parsed.sheet.empty() && arguments[0] == "dump") {
        error = tr("--sheet belongs to build, check and topics");
        return std::nullopt;
    }
    return parsed;
}

// Where a message about a source points: "bank.txt:12: " at a line of the
// text form, "bank.csv: row 12: " at a spreadsheet's row, as the sheet
// numbers it, and "bank.txt: " for the whole source.
std::string where(const std::string& path, SourcePlace places, long at) {
    if (at <= 0) {
        return shownUtf8(path) + ": ";
    }
    return places == SourcePlace::row ? fill(tr("%1$s: row %2$s: "), shownUtf8(path), at)
                                      : shownUtf8(path) + ":" + std::to_string(at) + ": ";
}

// The problems and notes of a parsed source, each at its place, and a flood
// of one kind cut short.
void tellProblems(const std::string& path, const SourceBank& bank, std::ostream& err) {
    for (const std::string& note : bank.notes) {
        err << where(path, bank.places, 0) << fill(tr("note: %1$s"), note) << "\n";
    }
    Report report(err, path);
    for (const BankProblem& problem : bank.problems) {
        report.add(where(path, bank.places, problem.where) + problem.message,
                   messageKind(problem.message));
    }
    report.tell();
}

// The source read and parsed, its problems told; nothing when it cannot be
// read. A workbook (.ods, .xlsx) is told by its bytes, whatever its name, and
// read from its sheet (the first, or the one named).
std::optional<SourceBank> readSource(const std::string& path, std::ostream& err,
                                     const std::string& sheet = {}) {
    // A workbook may be larger than a text source, with its pictures.
    FileText file = readSourceFile(path, kLargestWorkbookFile);
    if (file.failure.empty() && file.bytes.size() > kLargestSource &&
        containerOf(file.bytes) == Container::none) {
        file = readSourceFile(path);  // refused, as any source that large
    }
    if (!file.failure.empty()) {
        err << shownUtf8(path) << ": " << file.failure << "\n";
        return std::nullopt;
    }
    if (file.bytes.empty()) {
        err << shownUtf8(path) << ": " << tr("is empty: it has no questions") << "\n";
        return std::nullopt;
    }
    SourceBank bank;
    if (containerOf(file.bytes) != Container::none) {
        const WorkbookSheet read = readWorkbook(file.bytes, sheet);
        if (!read.failure.empty()) {
            err << shownUtf8(path) << ": " << read.failure << "\n";
            return std::nullopt;
        }
        bank = parseBankSheet(read.sheet);
    } else if (!sheet.empty()) {
        err << shownUtf8(path) << ": "
            << tr("is not a workbook: --sheet is for .ods and .xlsx files") << "\n";
        return std::nullopt;
    } else {
        bank = parseBankSource(file.bytes, sourceFormOf(path));
    }
    tellProblems(path, bank, err);
    return bank;
}

// The warnings of every question, each at its place; returns their kinds.
template <class Place>
std::vector<Warning> addWarnings(const std::vector<SourceQuestion>& questions, Place place,
                                 Report& report) {
    std::vector<Warning> kinds;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const SourceQuestion& q = questions[i];
        for (const FairnessWarning& w : fairnessWarnings(q.question, q.others, q.nearMisses)) {
            report.add(place(i) + fill(tr("warning: %1$s"), w.message),
                       "warning " + std::to_string(static_cast<int>(w.kind)));
            kinds.push_back(w.kind);
        }
    }
    return kinds;
}

// The end of a check: the summary, and the status --strict asks for.
// What a check found.
struct Findings {
    std::string name;  // of the source or the directory
    std::size_t questions = 0;
    std::size_t problems = 0;
    std::vector<Warning> warnings;
};

int checkVerdict(const Findings& found, bool strict, std::ostream& out, std::ostream& err) {
    const std::string& name = found.name;
    const std::size_t problems = found.problems;
    const std::vector<Warning>& warnings = found.warnings;
    const std::string warned =
        warnings.empty()
            ? ""
            // TRANSLATORS: follows "NAME: 12 questions, all fit to play" or
            // "NAME: 2 problems"; %2$s lists the kinds, as "1 answer in figures
            // without (EN CIFRAS), 2 other answers repeated".
            : fill(trn("; %1$s warning: %2$s", "; %1$s warnings: %2$s", warnings.size()),
                   warnings.size(), warningSummary(warnings));
    if (problems > 0) {
        err << shownUtf8(name) << ": "
            << fill(trn("%1$s problem", "%1$s problems", problems), problems) << warned << "\n";
        return 1;
    }
    out << shownUtf8(name) << ": "
        << fill(trn("%1$s question, all fit to play", "%1$s questions, all fit to play",
                    found.questions),
                found.questions)
        << warned << "\n";
    const auto refused = std::count_if(warnings.begin(), warnings.end(), refusedWhenStrict);
    if (strict && refused > 0) {
        err << shownUtf8(name) << ": "
            << fill(trn("--strict: %1$s warning needs fixing",
                        "--strict: %1$s warnings need fixing", static_cast<unsigned long>(refused)),
                    refused)
            << "\n";
        return 1;
    }
    return 0;
}

int checkSource(const std::string& path, const std::string& sheet, bool strict, std::ostream& out,
                std::ostream& err) {
    const auto bank = readSource(path, err, sheet);
    if (!bank) {
        return 1;
    }
    Report report(err, path);
    const auto warnings = addWarnings(
        bank->questions,
        [&](std::size_t i) { return where(path, bank->places, bank->questions[i].line); }, report);
    report.tell();
    return checkVerdict({path, bank->questions.size(), bank->problems.size(), warnings}, strict,
                        out, err);
}

// The other answers of the stored question at index i (record i + 1).
std::vector<std::string> othersOf(const StoredBank& bank, std::size_t i) {
    const auto found = bank.others.find(static_cast<long>(i) + 1);
    return found == bank.others.end() ? std::vector<std::string>{} : found->second;
}

// What a killed build left, finished or taken away before the bank is read;
// false when that cannot be done.
bool recovered(const std::string& directory, const LockWait& wait, std::ostream& err) {
    const Recovery recovery = recoverBank(directory, wait);
    if (!recovery.done.empty()) {
        err << recovery.done << "\n";
    }
    if (!recovery.failure.empty()) {
        err << recovery.failure << "\n";
        return false;
    }
    return true;
}

int checkStored(const std::string& directory, bool strict, const LockWait& wait, std::ostream& out,
                std::ostream& err) {
    if (!recovered(directory, wait, err)) {
        return 1;
    }
    const StoredBank bank = readStoredBank(directory);
    const std::string records = (fs::path(directory) / "PREGUNTA").string();
    auto place = [&](std::size_t i) {
        // TRANSLATORS: %1$s is the bank's PREGUNTA file, %2$s a record's
        // number; what is wrong with that record follows.
        return fill(tr("%1$s: record %2$s: "), shownUtf8(records), i + 1);
    };
    Report report(err, directory);
    std::size_t problems = 0;
    for (const auto* list : {&bank.failures, &bank.disagreements}) {
        for (const std::string& failure : *list) {
            report.add(failure);
            ++problems;
        }
    }
    std::vector<long> numbers;
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        numbers.push_back(static_cast<long>(i) + 1);
        for (const std::string& problem : questionProblems(bank.questions[i])) {
            report.add(place(i) + problem, messageKind(problem));
            ++problems;
        }
    }
    for (const BankProblem& repeat : repeatedQuestions(
             bank.questions, numbers, mark("question repeats record %1$s: \"%2$s\""))) {
        report.add(place(static_cast<std::size_t>(repeat.where) - 1) + repeat.message,
                   messageKind(repeat.message));
        ++problems;
    }
    std::vector<SourceQuestion> stored;
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        stored.push_back({bank.questions[i], othersOf(bank, i), {}, 0, {}});
    }
    const auto warnings = addWarnings(stored, place, report);
    report.tell();
    return checkVerdict({directory, bank.questions.size(), problems, warnings}, strict, out, err);
}

// The questions of the topics asked for, or nothing when a name is not a topic.
std::optional<std::vector<SourceQuestion>> ofTopics(const SourceBank& bank,
                                                    const std::vector<std::string>& names,
                                                    const std::string& path, std::ostream& err) {
    std::vector<std::string> wanted;
    for (const std::string& name : names) {
        const std::string folded = gameLetters(name);
        const auto found =
            std::find_if(bank.topics.begin(), bank.topics.end(),
                         [&](const std::string& t) { return gameLetters(t) == folded; });
        if (found == bank.topics.end()) {
            std::string known;
            for (const std::string& t : bank.topics) {
                known += (known.empty() ? "" : ", ") + t;
            }
            err << shownUtf8(path) << ": "
                << (known.empty()
                        ? fill(tr("has no topic \"%1$s\": it names none; start each topic with a "
                                  "line such as \"# HISTORIA\""),
                               shownUtf8(name))
                        : fill(tr("has no topic \"%1$s\": its topics are %2$s"), shownUtf8(name),
                               known))
                << "\n";
            return std::nullopt;
        }
        wanted.push_back(*found);
    }
    std::vector<SourceQuestion> chosen;
    std::copy_if(bank.questions.begin(), bank.questions.end(), std::back_inserter(chosen),
                 [&](const SourceQuestion& q) {
                     return std::find(wanted.begin(), wanted.end(), q.topic) != wanted.end();
                 });
    return chosen;
}

// build SOURCE DIR, with the topics and the sheet the command line chose;
// written, when given, takes the files of the bank it wrote.
int build(const Arguments& line, const LockWait& wait, std::ostream& out, std::ostream& err,
          std::vector<std::string>* written) {
    const std::string& path = line.operands[0];
    const std::string& directory = line.operands[1];
    const std::vector<std::string>& topics = line.topics;
    const auto bank = readSource(path, err, line.sheet);
    if (!bank) {
        return 1;
    }
    if (!bank->problems.empty()) {
        err << shownUtf8(path) << ": "
            << fill(trn("%1$s problem, no bank written", "%1$s problems, no bank written",
                        bank->problems.size()),
                    bank->problems.size())
            << "\n";
        return 1;
    }
    std::optional<std::vector<SourceQuestion>> chosen = bank->questions;
    if (!topics.empty()) {
        chosen = ofTopics(*bank, topics, path, err);
        if (!chosen) {
            return 1;
        }
        if (chosen->empty()) {
            err << shownUtf8(path) << ": " << tr("those topics hold no questions, no bank written")
                << "\n";
            return 1;
        }
    }
    std::vector<Warning> warnings;
    for (const SourceQuestion& q : *chosen) {
        for (const FairnessWarning& w : fairnessWarnings(q.question, q.others, q.nearMisses)) {
            warnings.push_back(w.kind);
        }
    }
    if (!warnings.empty()) {
        err << shownUtf8(path) << ": "
            << fill(trn("%1$s warning (%2$s): quizroom-bank check %3$s tells them",
                        "%1$s warnings (%2$s): quizroom-bank check %3$s tells them",
                        warnings.size()),
                    warnings.size(), warningSummary(warnings), shownUtf8(path))
            << "\n";
    }
    if (!recovered(directory, wait, err)) {
        return 1;
    }
    OtherForms others;
    for (std::size_t i = 0; i < chosen->size(); ++i) {
        if (!(*chosen)[i].others.empty()) {
            others[static_cast<long>(i) + 1] = (*chosen)[i].others;
        }
    }
    if (const std::string failure = writeBank(directory, bankQuestions(*chosen), others, {}, wait);
        !failure.empty()) {
        err << failure << "\n";
        return 1;
    }
    if (written != nullptr) {
        *written = bankFiles(directory, others);
    }
    out << shownUtf8(directory) << ": "
        << fill(trn("%1$s question written", "%1$s questions written", chosen->size()),
                chosen->size())
        << "\n";
    return 0;
}

// The width of a UTF-8 text in characters.
std::size_t widthOf(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

int listTopics(const std::string& path, const std::string& sheet, std::ostream& out,
               std::ostream& err) {
    const auto bank = readSource(path, err, sheet);
    if (!bank) {
        return 1;
    }
    std::vector<std::pair<std::string, std::size_t>> rows;
    for (const std::string& topic : bank->topics) {
        rows.emplace_back(topic, 0);
    }
    std::size_t untopical = 0;
    for (const SourceQuestion& q : bank->questions) {
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&](const auto& row) { return row.first == q.topic; });
        ++(found == rows.end() ? untopical : found->second);
    }
    if (untopical > 0) {
        rows.emplace(rows.begin(), tr("(no topic)"), untopical);
    }
    rows.emplace_back(tr("total"), bank->questions.size());
    std::size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, widthOf(row.first));
    }
    for (const auto& [name, count] : rows) {
        std::string number = std::to_string(count);
        number.insert(0, number.size() < 6 ? 6 - number.size() : 0, ' ');
        out << shownUtf8(name) << std::string(width - widthOf(name), ' ') << number << "\n";
    }
    return bank->problems.empty() ? 0 : 1;
}

int dump(const std::string& directory, std::ostream& out, std::ostream& err) {
    const StoredBank bank = readStoredBank(directory);
    Report report(err, directory);
    for (const std::string& failure : bank.failures) {
        report.add(failure);
    }
    if (!bank.failures.empty()) {
        report.tell();
        return 1;
    }
    int status = 0;
    for (const std::string& disagreement : bank.disagreements) {
        report.add(disagreement);
        status = 1;
    }
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        if (const auto problem = sourceLineProblem(bank.questions[i])) {
            report.add(fill(tr("%1$s: record %2$s: "),
                            shownUtf8((fs::path(directory) / "PREGUNTA").string()), i + 1) +
                           *problem,
                       messageKind(*problem));
            status = 1;
        }
        out << sourceLine(bank.questions[i], othersOf(bank, i));
    }
    report.tell();
    return status;
}

// What is wrong with the command or where its options stand, or nothing.
std::string commandLineFault(const std::string& command, const Arguments& parsed) {
    const bool known =
        command == "build" || command == "check" || command == "topics" || command == "dump";
    if (!known) {
        // "--bogus" in the command's place is an option the tool lacks.
        const bool option = command.size() > 1 && command[0] == '-';
        return fill(option ? tr("unknown option \"%1$s\"") : tr("unknown command \"%1$s\""),
                    shownUtf8(command));
    }
    if (parsed.strict && command != "check") {
        return tr("--strict belongs to check");
    }
    if (!parsed.topics.empty() && command != "build") {
        return tr("--topic belongs to build");
    }
    if (parsed.wait && command != "build" && command != "check") {
        return tr("--wait belongs to build and check");
    }
    return {};
}

}  // namespace

int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    return runBankTool(arguments, out, err, BankToolSinks{});
}

int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                const BankToolSinks& sinks) {
    std::ostream& source = sinks.source != nullptr ? *sinks.source : out;
    if (sinks.written != nullptr) {
        sinks.written->clear();
    }
    if (arguments.empty()) {
        return usageError(err, tr("no command given"));
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << tr(kUsage) << tr(kFormat) << tr(kWorkbooks);
        return 0;
    }
    std::string error;
    const auto parsed = parseArguments(arguments, error);
    if (!parsed) {
        return usageError(err, error);
    }
    const auto& operands = parsed->operands;
    if (const std::string wrong = commandLineFault(command, *parsed); !wrong.empty()) {
        return usageError(err, wrong);
    }
    LockWait wait;
    wait.limit = std::chrono::seconds(parsed->wait.value_or(LockWait::kDefault.count()));
    wait.tell = [&err](const std::string& notice) { err << notice << "\n" << std::flush; };
    if (command == "build") {
        return operands.size() == 2 ? build(*parsed, wait, out, err, sinks.written)
                                    : usageError(err, tr("build needs SOURCE and DIR"));
    }
    if (operands.size() != 1) {
        return usageError(err, command == "check"    ? tr("check needs SOURCE or DIR")
                               : command == "topics" ? tr("topics needs SOURCE")
                                                     : tr("dump needs DIR"));
    }
    const std::string& target = operands[0];
    if (command == "check") {
        std::error_code code;
        return fs::is_directory(target, code) && parsed->sheet.empty()
                   ? checkStored(target, parsed->strict, wait, out, err)
                   : checkSource(target, parsed->sheet, parsed->strict, out, err);
    }
    return command == "topics" ? listTopics(target, parsed->sheet, out, err)
                               : dump(target, source, err);
}

}  // namespace qr
