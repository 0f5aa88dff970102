#include "questions/tool/bank_tool.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

#include "i18n/messages.h"
#include "questions/format/files.h"
#include "questions/format/source.h"
#include "questions/format/text.h"
#include "questions/tool/bank_writer.h"
#include "questions/tool/fairness.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    mark(R"(usage: quizroom-bank build [--topic NAME[,NAME...]] SOURCE DIR
                                   write DIR/NUMMAX, DIR/PREGUNTA and DIR/OTRAS
                                   from SOURCE
                                   (only the questions of the topics named)
       quizroom-bank check [--strict] SOURCE|DIR
                                   report what keeps a source or a built bank
                                   from being played, and warn about answers a
                                   player could lose unfairly
       quizroom-bank topics SOURCE list the topics of SOURCE and their questions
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

A spreadsheet saved as .csv (comma or semicolon) or .tsv serves too: one
question a row, in columns named by an optional header row, in any case and
with accents or without: QUESTION or PREGUNTA, ANSWER or RESPUESTA, and as
needed FLAG (BANDERA, GRAFICO), OTHER (OTRA, OTRAS, OTRA RESPUESTA), CLOSE
(CASI), both of which may repeat, and TOPIC (TEMA), the row's topic. Without
a header, two columns are the question and the answer (flag 0), three or
more the flag, the question, the answer and other answers; anywhere, a form
with "~" first is a near miss.

build reports every bad line as SOURCE:LINE and then writes nothing; it
renames its new files into place in an order that leaves a whole bank at
every moment, and on a failure puts the old bank back. Builds into one
directory take turns, and the next build or check finishes one that was
killed. check warns about an answer in figures whose question does not say
"(EN CIFRAS)", a number written with a thousands dot, an answer that begins
with an article, an other answer repeated and a near miss that scores
nothing or in full; with --strict all but the article make the exit status
1. check DIR also names a count that disagrees with the records. dump
writes a bank back as a source, other answers included, and build of a dump
gives the same files again. Problems go to
the error output and make the exit status 1; a wrong command line gives 2.
)text");

int usageError(std::ostream& err, const std::string& why) {
    err << "quizroom-bank: " << why << "\n" << tr(kUsage);
    return 2;
}

struct Arguments {
    bool strict = false;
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
        } else if (argument == "--topic") {
            if (++i == arguments.size()) {
                error = tr("--topic needs a topic's name");
                return std::nullopt;
            }
            if (!addTopics(arguments[i], parsed.topics, error)) {
                return std::nullopt;
            }
        } else {
            error = fill(tr("unknown option \"%1$s\""), shownUtf8(argument));
            return std::nullopt;
        }
    }
    return parsed;
}

std::string where(const std::string& path, long line) {
    return shownUtf8(path) + ":" + (line > 0 ? std::to_string(line) + ":" : "") + " ";
}

// The source read and parsed, its problems told; nothing when it cannot be read.
std::optional<SourceBank> readSource(const std::string& path, std::ostream& err) {
    const FileText file = readSourceFile(path);
    if (!file.failure.empty()) {
        err << shownUtf8(path) << ": " << file.failure << "\n";
        return std::nullopt;
    }
    if (file.bytes.empty()) {
        err << shownUtf8(path) << ": " << tr("is empty: it has no questions") << "\n";
        return std::nullopt;
    }
    SourceBank bank = parseBankSource(file.bytes, sourceFormOf(path));
    for (const std::string& note : bank.notes) {
        err << where(path, 0) << note << "\n";
    }
    for (const BankProblem& problem : bank.problems) {
        err << where(path, problem.where) << problem.message << "\n";
    }
    return bank;
}

// The warnings of every question, told at its place; returns their kinds.
template <class Place>
std::vector<Warning> tellWarnings(const std::vector<SourceQuestion>& questions, Place place,
                                  std::ostream& err) {
    std::vector<Warning> kinds;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const SourceQuestion& q = questions[i];
        for (const FairnessWarning& w : fairnessWarnings(q.question, q.others, q.nearMisses)) {
            err << place(i) << fill(tr("warning: %1$s"), w.message) << "\n";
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

int checkSource(const std::string& path, bool strict, std::ostream& out, std::ostream& err) {
    const auto bank = readSource(path, err);
    if (!bank) {
        return 1;
    }
    const auto warnings = tellWarnings(
        bank->questions, [&](std::size_t i) { return where(path, bank->questions[i].line); }, err);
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
bool recovered(const std::string& directory, std::ostream& err) {
    const Recovery recovery = recoverBank(directory);
    if (!recovery.done.empty()) {
        err << recovery.done << "\n";
    }
    if (!recovery.failure.empty()) {
        err << recovery.failure << "\n";
        return false;
    }
    return true;
}

int checkStored(const std::string& directory, bool strict, std::ostream& out, std::ostream& err) {
    if (!recovered(directory, err)) {
        return 1;
    }
    const StoredBank bank = readStoredBank(directory);
    const std::string records = (fs::path(directory) / "PREGUNTA").string();
    auto place = [&](std::size_t i) {
        return fill(tr("%1$s: record %2$s: "), shownUtf8(records), i + 1);
    };
    std::size_t problems = 0;
    for (const auto* list : {&bank.failures, &bank.disagreements}) {
        for (const std::string& failure : *list) {
            err << failure << "\n";
            ++problems;
        }
    }
    std::vector<long> numbers;
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        numbers.push_back(static_cast<long>(i) + 1);
        for (const std::string& problem : questionProblems(bank.questions[i])) {
            err << place(i) << problem << "\n";
            ++problems;
        }
    }
    for (const BankProblem& repeat : repeatedQuestions(
             bank.questions, numbers, mark("question repeats record %1$s: \"%2$s\""))) {
        err << place(static_cast<std::size_t>(repeat.where) - 1) << repeat.message << "\n";
        ++problems;
    }
    std::vector<SourceQuestion> stored;
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        stored.push_back({bank.questions[i], othersOf(bank, i), {}, 0, {}});
    }
    const auto warnings = tellWarnings(stored, place, err);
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

int build(const std::string& path, const std::string& directory,
          const std::vector<std::string>& topics, std::ostream& out, std::ostream& err,
          std::vector<std::string>& written) {
    const auto bank = readSource(path, err);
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
    if (!recovered(directory, err)) {
        return 1;
    }
    OtherForms others;
    for (std::size_t i = 0; i < chosen->size(); ++i) {
        if (!(*chosen)[i].others.empty()) {
            others[static_cast<long>(i) + 1] = (*chosen)[i].others;
        }
    }
    if (const std::string failure = writeBank(directory, bankQuestions(*chosen), others);
        !failure.empty()) {
        err << failure << "\n";
        return 1;
    }
    written = bankFiles(directory, others);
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

int listTopics(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto bank = readSource(path, err);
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
    for (const std::string& failure : bank.failures) {
        err << failure << "\n";
    }
    if (!bank.failures.empty()) {
        return 1;
    }
    int status = 0;
    for (const std::string& disagreement : bank.disagreements) {
        err << disagreement << "\n";
        status = 1;
    }
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        if (const auto problem = sourceLineProblem(bank.questions[i])) {
            err << fill(tr("%1$s: record %2$s: "),
                        shownUtf8((fs::path(directory) / "PREGUNTA").string()), i + 1)
                << *problem << "\n";
            status = 1;
        }
        out << sourceLine(bank.questions[i], othersOf(bank, i));
    }
    return status;
}

}  // namespace

int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    std::vector<std::string> written;
    return runBankTool(arguments, out, err, written);
}

int runBankTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                std::vector<std::string>& written) {
    written.clear();
    if (arguments.empty()) {
        return usageError(err, tr("no command given"));
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << tr(kUsage) << tr(kFormat);
        return 0;
    }
    std::string error;
    const auto parsed = parseArguments(arguments, error);
    if (!parsed) {
        return usageError(err, error);
    }
    const auto& operands = parsed->operands;
    const bool known =
        command == "build" || command == "check" || command == "topics" || command == "dump";
    if (!known) {
        return usageError(err, fill(tr("unknown command \"%1$s\""), shownUtf8(command)));
    }
    if (parsed->strict && command != "check") {
        return usageError(err, tr("--strict belongs to check"));
    }
    if (!parsed->topics.empty() && command != "build") {
        return usageError(err, tr("--topic belongs to build"));
    }
    if (command == "build") {
        return operands.size() == 2
                   ? build(operands[0], operands[1], parsed->topics, out, err, written)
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
        return fs::is_directory(target, code) ? checkStored(target, parsed->strict, out, err)
                                              : checkSource(target, parsed->strict, out, err);
    }
    return command == "topics" ? listTopics(target, out, err) : dump(target, out, err);
}

}  // namespace qr
