#include "questions/format/source.h"

#include <algorithm>
#include <map>

#include "i18n/messages.h"
#include "questions/format/others.h"
#include "questions/format/spreadsheet.h"
#include "questions/format/text.h"
#include "screen/charset/cp437.h"

namespace qr {
namespace {

constexpr const char* kFlagHint =
    "write 0 for a normal question, 1 to 9 for one that needs paper and pencil";

// One question's fields as written.
struct WrittenQuestion {
    long line = 0;
    std::string flag = "0";
    std::string question;
    std::string answer;
    std::vector<std::string> others;  // a "~" first marks a near miss
    std::vector<std::string> nearMisses;
};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

long lineAt(std::string_view text, std::size_t at) {
    return 1 + static_cast<long>(std::count(text.begin(), text.begin() + at, '\n'));
}

// A file with bytes that are not UTF-8 and no UTF-8 beyond ASCII at all was
// saved in a one-byte code such as Latin-1: better said once than on every line.
std::optional<BankProblem> savedAsLatin1(std::string_view text) {
    std::size_t firstBad = std::string_view::npos;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar c = characterAt(text, at);
        if (c.length > 1) {
            return std::nullopt;
        }
        if (c.length == 0 && firstBad == std::string_view::npos) {
            firstBad = at;
        }
        at += std::max<std::size_t>(c.length, 1);
    }
    if (firstBad == std::string_view::npos) {
        return std::nullopt;
    }
    const auto byte = static_cast<std::uint8_t>(text[firstBad]);
    std::string seen;
    if (byte >= 0xA0) {  // Latin-1 and Windows-1252 agree from here on
        seen = "\"";
        appendUtf8(seen, byte);
        seen += "\" is ";
    }
    return BankProblem{lineAt(text, firstBad),
                       "the file is saved as Latin-1 or Windows-1252, not UTF-8 (" + seen +
                           shownUtf8(text.substr(firstBad, 1)) + " here): save it as UTF-8"};
}

bool isSmallUtf8Letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) ||
           (c >= 0x100 && c <= 0x17F && gameLetter(c) != c && (c & 1) == 1);
}

// The topic a comment names: "# HISTORIA", capitals only. A comment with
// small letters, or a question put out of use ("#0|...|..."), names none.
std::optional<std::string> topicOf(std::string_view comment) {
    if (comment.empty() || (comment.front() != ' ' && comment.front() != '\t')) {
        return std::nullopt;
    }
    const std::string_view name = trimmed(comment);
    bool letter = false;
    for (std::size_t at = 0; at < name.size();) {
        const TextChar c = characterAt(name, at);
        if (c.length == 0 || c.code == '|' || isSmallUtf8Letter(c.code)) {
            return std::nullopt;
        }
        letter = letter || (c.code >= 'A' && c.code <= 'Z') || (c.code >= 0xC0 && c.code <= 0x17F);
        at += c.length;
    }
    return letter ? std::optional<std::string>(name) : std::nullopt;
}

class SourceReader {
  public:
    explicit SourceReader(SourceBank& bank) : bank_(bank) {}

    void comment(std::string_view text) {
        if (const auto name = topicOf(text)) {
            const auto [found, isNew] = topicNames_.emplace(gameLetters(*name), *name);
            if (isNew) {
                bank_.topics.push_back(*name);
            }
            topic_ = found->second;
        }
    }

    void fail(long line, std::string message) {
        bank_.problems.push_back({line, std::move(message)});
    }

    void add(const WrittenQuestion& written) {
        std::vector<std::string> problems;
        const std::string_view flag = written.flag;
        const bool flagIsDigit = flag.size() == 1 && flag[0] >= '0' && flag[0] <= '9';
        if (flag.empty()) {
            problems.push_back(std::string("the flag is empty: ") + kFlagHint);
        } else if (!flagIsDigit) {
            problems.push_back("the flag must be one digit, not \"" + shownUtf8(flag) +
                               "\": " + kFlagHint);
        }
        SourceQuestion q;
        q.question.flag = flagIsDigit ? flag[0] : '0';
        q.question.question =
            text(written.question, TextKind::question, "question", kQuestionTextSize, problems);
        q.question.answer =
            text(written.answer, TextKind::answer, "answer", kAnswerFieldSize, problems);
        for (const std::string& other : written.others) {
            if (!other.empty() && other.front() == '~') {
                addForm(std::string_view(other).substr(1), "near miss", q.nearMisses, problems);
            } else {
                addForm(other, "other answer", q.others, problems);
            }
        }
        for (const std::string& nearMiss : written.nearMisses) {
            const bool marked = !nearMiss.empty() && nearMiss.front() == '~';
            addForm(std::string_view(nearMiss).substr(marked ? 1 : 0), "near miss", q.nearMisses,
                    problems);
        }
        if (q.others.size() > kMostOtherForms) {
            problems.push_back(
                fill(tr("has %1$s other answers, more than the %2$s the game keeps "
                        "for a question: keep those a player is most likely to type"),
                     q.others.size(), kMostOtherForms));
        }
        for (std::string& problem : problems) {
            fail(written.line, std::move(problem));
        }
        if (flagIsDigit) {  // kept for the checks across lines
            q.line = written.line;
            q.topic = topic_;
            bank_.questions.push_back(std::move(q));
        }
    }

  private:
    static void addForm(std::string_view written, const std::string& what,
                        std::vector<std::string>& forms, std::vector<std::string>& problems) {
        if (trimmed(written).empty()) {
            return;  // an empty cell, or "|" at the end of a line
        }
        const std::size_t before = problems.size();
        std::string typed = text(written, TextKind::typed, what + " \"" + shownUtf8(written) + "\"",
                                 kAnswerFieldSize, problems);
        if (problems.size() == before) {  // judging what no player can type tells nothing
            forms.push_back(std::move(typed));
        }
    }

    static std::string text(std::string_view written, TextKind kind, const std::string& what,
                            std::size_t longest, std::vector<std::string>& problems) {
        const std::size_t before = problems.size();
        std::string converted = convertSourceText(written, kind, what, problems);
        if (problems.size() == before) {  // what is left over says little about what was meant
            checkGameText(converted, kind, what, longest, problems);
        }
        return converted;
    }

    SourceBank& bank_;
    std::string topic_;
    std::map<std::string, std::string> topicNames_;  // by the name in capitals
};

void readText(std::string_view text, SourceReader& reader) {
    long number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (trimmed(line).empty()) {
            continue;
        }
        if (line.front() == '#') {
            reader.comment(line.substr(1));
            continue;
        }
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t bar = line.find('|', from);
            fields.emplace_back(line.substr(from, bar == line.npos ? line.npos : bar - from));
            if (bar == std::string_view::npos) {
                break;
            }
            from = bar + 1;
        }
        if (fields.size() < 3) {
            reader.fail(number, "expected FLAG|QUESTION|ANSWER, found " +
                                    std::to_string(fields.size()) +
                                    (fields.size() == 1 ? " field" : " fields") +
                                    ": separate the flag, the question and the answer with \"|\"");
            continue;
        }
        reader.add(
            {number, fields[0], fields[1], fields[2], {fields.begin() + 3, fields.end()}, {}});
    }
}

// What each column of a spreadsheet holds.
enum class Column { flag, question, answer, other, nearMiss, unused };

struct Layout {
    std::vector<Column> columns;
    bool othersAfter = false;  // fields past the last column are other answers
    std::string describe;      // for a row that does not fit
};

std::optional<Column> columnNamed(std::string_view field) {
    const std::string name = gameLetters(trimmed(field));
    static const std::map<std::string, Column> names = {
        {"FLAG", Column::flag},         {"BANDERA", Column::flag},  {"QUESTION", Column::question},
        {"PREGUNTA", Column::question}, {"ANSWER", Column::answer}, {"RESPUESTA", Column::answer},
        {"OTHER", Column::other},       {"OTRA", Column::other},    {"CLOSE", Column::nearMiss},
        {"CASI", Column::nearMiss},
    };
    const auto found = names.find(name);
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

constexpr const char* kColumnNames =
    "name the columns FLAG, QUESTION, ANSWER, OTHER and CLOSE (or BANDERA, PREGUNTA, RESPUESTA, "
    "OTRA and CASI)";

// The layout a header row gives, or why it cannot; nothing when the row is
// not a header but the first question.
std::optional<Layout> headerLayout(const std::vector<std::string>& fields, std::string& problem) {
    const long named = std::count_if(fields.begin(), fields.end(), [](const std::string& f) {
        return columnNamed(f).has_value();
    });
    const long filled = std::count_if(fields.begin(), fields.end(),
                                      [](const std::string& f) { return !trimmed(f).empty(); });
    if (named == 0 || (named < 2 && named < filled)) {
        return std::nullopt;
    }
    Layout layout;
    layout.describe = "the header names";
    const char* separator = " ";
    for (const std::string& field : fields) {
        const auto column = columnNamed(field);
        if (!column && !trimmed(field).empty()) {
            problem = "the header names a column \"" + shownUtf8(field) +
                      "\" the tool does not know: " + kColumnNames;
            return std::nullopt;
        }
        const Column kind = column.value_or(Column::unused);
        if (kind != Column::other && kind != Column::nearMiss && kind != Column::unused &&
            std::count(layout.columns.begin(), layout.columns.end(), kind) > 0) {
            problem =
                "the header names \"" + shownUtf8(trimmed(field)) + "\" twice: " + kColumnNames;
            return std::nullopt;
        }
        layout.columns.push_back(kind);
        if (!trimmed(field).empty()) {
            layout.describe += separator + std::string(trimmed(field));
            separator = ", ";
        }
    }
    for (const auto& [kind, name] :
         {std::pair{Column::question, "QUESTION"}, std::pair{Column::answer, "ANSWER"}}) {
        if (std::count(layout.columns.begin(), layout.columns.end(), kind) == 0) {
            problem = std::string("the header has no ") + name + " column: " + kColumnNames;
            return std::nullopt;
        }
    }
    return layout;
}

// The layout of a spreadsheet without a header, from its first question.
Layout unnamedLayout(std::size_t fields) {
    if (fields == 2) {
        return {{Column::question, Column::answer},
                false,
                "the first question has two (question and answer)"};
    }
    return {{Column::flag, Column::question, Column::answer}, true, ""};
}

// The question a row holds, its fields put where the layout says.
WrittenQuestion rowQuestion(const SheetRow& row, const Layout& layout) {
    WrittenQuestion written;
    written.line = row.line;
    const auto& columns = layout.columns;
    written.flag = std::count(columns.begin(), columns.end(), Column::flag) > 0 ? "" : "0";
    const std::vector<std::string>& fields = row.fields;
    for (std::size_t i = 0; i < std::max(fields.size(), columns.size()); ++i) {
        const std::string field = i < fields.size() ? fields[i] : std::string();
        const Column column =
            i < columns.size() ? columns[i] : (layout.othersAfter ? Column::other : Column::unused);
        if (column == Column::flag) {
            written.flag = field;
        } else if (column == Column::question) {
            written.question = field;
        } else if (column == Column::answer) {
            written.answer = field;
        } else if (column == Column::other) {
            written.others.push_back(field);
        } else if (column == Column::nearMiss) {
            written.nearMisses.push_back(field);
        }
    }
    return written;
}

// A row whose first cell begins with "#" is a comment (a topic, if it is
// the only cell).
bool readAsComment(const std::vector<std::string>& fields, SourceReader& reader) {
    if (fields[0].empty() || fields[0].front() != '#') {
        return false;
    }
    if (fields.size() == 1) {
        reader.comment(std::string_view(fields[0]).substr(1));
    }
    return true;
}

void readSpreadsheet(std::string_view text, char separator, SourceReader& reader) {
    const Sheet sheet = readSheet(text, separator);
    for (const auto& [line, message] : sheet.problems) {
        reader.fail(line, message);
    }
    std::optional<Layout> layout;
    for (SheetRow row : sheet.rows) {
        auto& fields = row.fields;
        while (!fields.empty() && trimmed(fields.back()).empty()) {
            fields.pop_back();  // the empty cells a spreadsheet pads rows with
        }
        if (fields.empty() || readAsComment(fields, reader)) {
            continue;
        }
        if (!layout) {
            std::string problem;
            layout = headerLayout(fields, problem);
            if (!problem.empty()) {
                reader.fail(row.line, problem);
                return;  // without its columns no row can be read
            }
            if (layout) {
                continue;
            }
        }
        if (fields.size() < 2) {
            reader.fail(row.line,
                        "has one field only: write the flag, the question and the answer in "
                        "three columns, or the question and the answer in two");
            continue;
        }
        if (!layout) {
            layout = unnamedLayout(fields.size());
        }
        if (!layout->othersAfter && fields.size() > layout->columns.size()) {
            reader.fail(row.line, "has " + std::to_string(fields.size()) + " fields, but " +
                                      layout->describe +
                                      ": give every row the same columns, and name a column "
                                      "OTHER in a header row for other right answers");
            continue;
        }
        reader.add(rowQuestion(row, *layout));
    }
}

// A byte a line of the text form cannot hold as itself.
bool needsEscape(char c) {
    const auto code = static_cast<std::uint8_t>(c);
    return code < 32 || code == 127 || code == 255 || c == '|';
}

std::string sourceText(std::string_view cp437Text) {
    std::string out;
    for (char c : cp437Text) {
        if (needsEscape(c)) {
            out += escapedByte(static_cast<std::uint8_t>(c));
        } else {
            appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
        }
    }
    return out;
}

}  // namespace

SourceForm sourceFormOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::string ending = dot == std::string_view::npos ? "" : gameLetters(path.substr(dot));
    if (ending == ".CSV") {
        return SourceForm::csv;
    }
    return ending == ".TSV" ? SourceForm::tsv : SourceForm::text;
}

SourceBank parseBankSource(std::string_view text, SourceForm form) {
    SourceBank bank;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);  // a byte order mark some editors put first
    }
    if (auto latin1 = savedAsLatin1(text)) {
        bank.problems.push_back(std::move(*latin1));
        return bank;
    }
    SourceReader reader(bank);
    if (form == SourceForm::text) {
        readText(text, reader);
    } else {
        readSpreadsheet(text, form == SourceForm::tsv ? '\t' : csvSeparator(text), reader);
    }
    std::vector<long> lines;
    for (const SourceQuestion& q : bank.questions) {
        lines.push_back(q.line);
    }
    for (BankProblem& repeat : repeatedQuestions(bankQuestions(bank.questions), lines, "line")) {
        bank.problems.push_back(std::move(repeat));
    }
    if (bank.questions.empty() && bank.problems.empty()) {
        bank.problems.push_back(
            {0, form == SourceForm::text
                    ? "has no questions: write one a line, as FLAG|QUESTION|ANSWER"
                    : "has no questions: write one a row, with its flag, question and answer"});
    }
    if (bank.questions.size() > static_cast<std::size_t>(kBankCapacity)) {
        bank.problems.push_back({0, std::to_string(bank.questions.size()) +
                                        " questions, more than the " +
                                        std::to_string(kBankCapacity) +
                                        " a bank can hold: build part of them with --topic"});
    }
    std::stable_sort(bank.problems.begin(), bank.problems.end(),
                     [](const BankProblem& a, const BankProblem& b) { return a.where < b.where; });
    return bank;
}

std::vector<BankQuestion> bankQuestions(const std::vector<SourceQuestion>& questions) {
    std::vector<BankQuestion> out;
    for (const SourceQuestion& q : questions) {
        out.push_back(q.question);
    }
    return out;
}

std::vector<std::string> questionProblems(const BankQuestion& question) {
    std::vector<std::string> problems;
    if (question.flag < '0' || question.flag > '9') {
        problems.push_back("flag \"" + shownCp437(std::string(1, question.flag)) +
                           "\" is not a digit 0-9");
    }
    checkGameText(question.question, TextKind::question, "question", kQuestionTextSize, problems);
    checkGameText(question.answer, TextKind::answer, "answer", kAnswerFieldSize, problems);
    return problems;
}

std::vector<BankProblem> repeatedQuestions(const std::vector<BankQuestion>& questions,
                                           const std::vector<long>& numbers,
                                           const std::string& unit) {
    std::vector<BankProblem> problems;
    std::map<std::string, long> first;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string shown = normalizeText(questions[i].question);
        const auto [found, isNew] = first.emplace(shown, numbers[i]);
        if (!isNew) {
            problems.push_back({numbers[i], "question repeats " + unit + " " +
                                                std::to_string(found->second) + ": \"" +
                                                shownCp437(questions[i].question) + "\""});
        }
    }
    return problems;
}

std::string sourceLine(const BankQuestion& question, const std::vector<std::string>& others) {
    std::string line = sourceText(std::string(1, question.flag)) + "|" +
                       sourceText(question.question) + "|" + sourceText(question.answer);
    for (const std::string& other : others) {
        line += "|" + sourceText(other);
    }
    return line + "\n";
}

std::optional<std::string> sourceLineProblem(const BankQuestion& question) {
    if (question.flag < '0' || question.flag > '9') {
        return "flag \"" + shownCp437(std::string(1, question.flag)) + "\" is not a digit 0-9";
    }
    for (const std::string* text : {&question.question, &question.answer}) {
        for (char c : *text) {
            if (needsEscape(c)) {
                return "has a character a source line cannot hold, written as " +
                       sourceText(std::string(1, c));
            }
        }
    }
    return std::nullopt;
}

}  // namespace qr
