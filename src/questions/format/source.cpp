#include "questions/format/source.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "i18n/messages.h"
#include "questions/format/others.h"
#include "questions/format/spreadsheet.h"
#include "questions/format/text.h"
#include "screen/charset/cp437.h"

namespace qr {
namespace {

// The texts of a question as its problems name them ("the answer is
// empty"); TRANSLATORS: in Spanish with their article ("la respuesta").
constexpr const char* kQuestionWord = mark("question");
constexpr const char* kAnswerWord = mark("answer");
constexpr const char* kOtherWord = mark("other answer");
constexpr const char* kNearMissWord = mark("near miss");

constexpr const char* kFlagHint =
    mark("write 0 for a normal question, 1 to 9 for one that needs paper and pencil");

// One question's fields as written.
struct WrittenQuestion {
    long line = 0;
    std::string flag = "0";
    std::string question;
    std::string answer;
    std::vector<std::string> others;  // a "~" first marks a near miss
    std::vector<std::string> nearMisses;
    std::string topic;  // from a topic column; empty: the topic line's
};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool validUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const TextChar c = characterAt(text, at);
        if (c.length == 0) {
            return false;
        }
        at += c.length;
    }
    return true;
}

using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

// Bytes of Windows-1252 as UTF-8, by the C library's iconv. The bytes that
// stand for nothing there are left out, each told at its line.
std::string fromWindows1252(std::string_view bytes, std::vector<BankProblem>& problems) {
    const Converter converter(iconv_open("UTF-8", "WINDOWS-1252"), iconv_close);
    if (converter.get() == reinterpret_cast<void*>(-1)) {
        problems.push_back(
            {0, tr("is not UTF-8, and this system cannot read Windows-1252: save it as UTF-8")});
        return {};
    }
    std::string out;
    std::string block(4096, '\0');
    // iconv takes char* but never writes through the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // The line of the byte at counted, counted on from one byte told to the
    // next, so that a file full of such bytes is read as fast as any other.
    long line = 1;
    std::size_t counted = 0;
    long toldLine = 0;
    while (inLeft > 0) {
        char* next = block.data();
        std::size_t outLeft = block.size();
        const std::size_t done = iconv(converter.get(), &in, &inLeft, &next, &outLeft);
        out.append(block.data(), block.size() - outLeft);
        if (done != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        const auto at = static_cast<std::size_t>(in - bytes.data());
        line += static_cast<long>(std::count(bytes.begin() + static_cast<long>(counted),
                                             bytes.begin() + static_cast<long>(at), '\n'));
        counted = at;
        if (line != toldLine) {  // once a line is enough
            problems.push_back({line, fill(tr("has the byte %1$s, which stands for no character in "
                                              "Windows-1252: remove it, or save the file as UTF-8"),
                                           escapedByte(static_cast<std::uint8_t>(bytes[at])))});
            toldLine = line;
        }
        ++in;
        --inLeft;
    }
    return out;
}

// The letters a topic's name may be made of, in any case and accented.
bool isLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7);
}

bool isSmallUtf8Letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) ||
           (c >= 0x100 && c <= 0x17F && gameLetter(c) != c && (c & 1) == 1);
}

// A name as the tool shows and compares it (a topic, a column): capitals
// without accents, one blank between words.
std::string foldedName(std::string_view written) {
    std::string name;
    for (const char c : gameLetters(trimmed(written))) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank) {
            name += c;
        } else if (!name.empty() && name.back() != ' ') {
            name += ' ';
        }
    }
    return name;
}

// The topic a comment names, if it names one: after "# ", a name in
// capitals ("# ARTE Y CINE"), or one to three words of letters alone in any
// case ("# Historia", "# Geografía física"). Any other comment (a sentence,
// punctuation, figures, more words) names none, nor does a question put out
// of use ("#0|...|...").
std::optional<std::string> topicOf(std::string_view comment) {
    if (comment.empty() || (comment.front() != ' ' && comment.front() != '\t')) {
        return std::nullopt;
    }
    const std::string_view name = trimmed(comment);
    bool letter = false;
    bool small = false;
    bool lettersOnly = true;
    int words = 0;
    bool inWord = false;
    for (std::size_t at = 0; at < name.size();) {
        const TextChar c = characterAt(name, at);
        if (c.length == 0 || c.code == '|') {
            return std::nullopt;
        }
        const bool blank = c.code == ' ' || c.code == '\t';
        words += !blank && !inWord;
        inWord = !blank;
        letter = letter || isLetter(c.code);
        small = small || isSmallUtf8Letter(c.code);
        lettersOnly = lettersOnly && (blank || isLetter(c.code));
        at += c.length;
    }
    const bool named = small ? lettersOnly && words <= 3 : letter;
    return named ? std::optional<std::string>(foldedName(name)) : std::nullopt;
}

class SourceReader {
  public:
    explicit SourceReader(SourceBank& bank) : bank_(bank) {}

    void comment(std::string_view text) {
        if (auto name = topicOf(text)) {
            topic_ = known(std::move(*name));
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
            problems.push_back(fill(tr("the flag is empty: %1$s"), tr(kFlagHint)));
        } else if (!flagIsDigit) {
            problems.push_back(fill(tr("the flag must be one digit, not \"%1$s\": %2$s"),
                                    shownUtf8(flag), tr(kFlagHint)));
        }
        SourceQuestion q;
        q.question.flag = flagIsDigit ? flag[0] : '0';
        q.question.question = text(written.question, TextKind::question, tr(kQuestionWord),
                                   kQuestionTextSize, problems);
        q.question.answer =
            text(written.answer, TextKind::answer, tr(kAnswerWord), kAnswerFieldSize, problems);
        for (const std::string& other : written.others) {
            if (!other.empty() && other.front() == '~') {
                addForm(std::string_view(other).substr(1), tr(kNearMissWord), q.nearMisses,
                        problems);
            } else {
                addForm(other, tr(kOtherWord), q.others, problems);
            }
        }
        for (const std::string& nearMiss : written.nearMisses) {
            const bool marked = !nearMiss.empty() && nearMiss.front() == '~';
            addForm(std::string_view(nearMiss).substr(marked ? 1 : 0), tr(kNearMissWord),
                    q.nearMisses, problems);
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
            q.topic = trimmed(written.topic).empty() ? topic_ : known(foldedName(written.topic));
            bank_.questions.push_back(std::move(q));
        }
    }

  private:
    // The topic, listed the first time it is named.
    std::string known(std::string name) {
        if (std::find(bank_.topics.begin(), bank_.topics.end(), name) == bank_.topics.end()) {
            bank_.topics.push_back(name);
        }
        return name;
    }

    static void addForm(std::string_view written, const std::string& what,
                        std::vector<std::string>& forms, std::vector<std::string>& problems) {
        if (trimmed(written).empty()) {
            return;  // an empty cell, or "|" at the end of a line
        }
        const std::size_t before = problems.size();
        std::string typed =
            text(written, TextKind::typed, fill(tr("%1$s \"%2$s\""), what, shownUtf8(written)),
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
};

void readText(std::string_view text, SourceReader& reader) {
    long number = 0;
    while (!text.empty()) {
        ++number;
        const std::string_view line = takeLine(text);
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
            reader.fail(number, fill(trn("expected FLAG|QUESTION|ANSWER, found %1$s field: "
                                         "separate the flag, the question and the answer with "
                                         "\"|\"",
                                         "expected FLAG|QUESTION|ANSWER, found %1$s fields: "
                                         "separate the flag, the question and the answer with "
                                         "\"|\"",
                                         fields.size()),
                                     fields.size()));
            continue;
        }
        reader.add(
            {number, fields[0], fields[1], fields[2], {fields.begin() + 3, fields.end()}, {}, {}});
    }
}

// What each column of a spreadsheet holds.
enum class Column { flag, question, answer, other, nearMiss, topic, unused };

struct Layout {
    std::vector<Column> columns;
    bool othersAfter = false;  // fields past the last column are other answers
    std::string describe;      // for a row that does not fit
};

// A column by its name in the header, in English or Spanish, compared
// without case or accents ("Otra respuesta", "Gráfico").
std::optional<Column> columnNamed(std::string_view field) {
    static const std::map<std::string, Column> names = {
        {"FLAG", Column::flag},
        {"BANDERA", Column::flag},
        {"GRAFICO", Column::flag},
        {"QUESTION", Column::question},
        {"PREGUNTA", Column::question},
        {"ANSWER", Column::answer},
        {"RESPUESTA", Column::answer},
        {"OTHER", Column::other},
        {"OTRA", Column::other},
        {"OTRAS", Column::other},
        {"OTRA RESPUESTA", Column::other},
        {"CLOSE", Column::nearMiss},
        {"CASI", Column::nearMiss},
        {"TOPIC", Column::topic},
        {"TEMA", Column::topic},
    };
    const auto found = names.find(foldedName(field));
    return found == names.end() ? std::nullopt : std::optional(found->second);
}

constexpr const char* kColumnNames = mark(
    "name the columns QUESTION and ANSWER, and as needed FLAG, OTHER, CLOSE and TOPIC (or "
    "PREGUNTA, RESPUESTA, BANDERA, OTRA, CASI and TEMA)");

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
    std::string names;  // as the header writes them
    for (const std::string& field : fields) {
        const auto column = columnNamed(field);
        if (!column && !trimmed(field).empty()) {
            problem = fill(tr("the header names a column \"%1$s\" the tool does not know: %2$s"),
                           shownUtf8(field), tr(kColumnNames));
            return std::nullopt;
        }
        const Column kind = column.value_or(Column::unused);
        if (kind != Column::other && kind != Column::nearMiss && kind != Column::unused &&
            std::count(layout.columns.begin(), layout.columns.end(), kind) > 0) {
            problem = fill(tr("the header names \"%1$s\" twice: %2$s"), shownUtf8(trimmed(field)),
                           tr(kColumnNames));
            return std::nullopt;
        }
        layout.columns.push_back(kind);
        if (!trimmed(field).empty()) {
            names += (names.empty() ? "" : ", ") + std::string(trimmed(field));
        }
    }
    for (const auto& [kind, name] :
         {std::pair{Column::question, "QUESTION"}, std::pair{Column::answer, "ANSWER"}}) {
        if (std::count(layout.columns.begin(), layout.columns.end(), kind) == 0) {
            problem = fill(tr("the header has no %1$s column: %2$s"), name, tr(kColumnNames));
            return std::nullopt;
        }
    }
    layout.describe = fill(tr("the header names %1$s"), names);
    return layout;
}

// The layout of a spreadsheet without a header, from its first question.
Layout unnamedLayout(std::size_t fields) {
    if (fields == 2) {
        return {{Column::question, Column::answer},
                false,
                tr("the first question has two (question and answer)")};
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
        } else if (column == Column::topic) {
            written.topic = field;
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

// A question's row, read by the layout (guessed from this row when there is
// none yet); filled counts its cells without the empty ones at its end.
void readQuestionRow(const SheetRow& row, std::size_t filled, std::optional<Layout>& layout,
                     SourceReader& reader) {
    if (filled < 2) {
        if (row.fields.size() == 1) {  // not a cell beside it, even an empty one
            reader.fail(row.line,
                        tr("has one field only: write the flag, the question and the answer in "
                           "three columns, or the question and the answer in two"));
        } else {  // a question with its answer left empty
            reader.add(rowQuestion(row, layout ? *layout : unnamedLayout(2)));
        }
        return;
    }
    if (!layout) {
        layout = unnamedLayout(filled);
    }
    if (!layout->othersAfter && filled > layout->columns.size()) {
        reader.fail(row.line, fill(tr("has %1$s fields, but %2$s: give every row the same "
                                      "columns, and name a column OTHER in a header row for other "
                                      "right answers"),
                                   filled, layout->describe));
        return;
    }
    reader.add(rowQuestion(row, *layout));
}

void readSpreadsheet(const Sheet& sheet, SourceReader& reader) {
    for (const auto& [line, message] : sheet.problems) {
        reader.fail(line, message);
    }
    std::optional<Layout> layout;
    for (const SheetRow& row : sheet.rows) {
        std::vector<std::string> fields = row.fields;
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
        readQuestionRow(row, fields.size(), layout, reader);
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

// What is told of a whole source, once its lines are read.
void finishBank(SourceBank& bank, SourceText&& decoded, bool text) {
    for (BankProblem& problem : decoded.problems) {
        bank.problems.push_back(std::move(problem));
    }
    bank.notes = std::move(decoded.notes);
    std::vector<long> lines;
    for (const SourceQuestion& q : bank.questions) {
        lines.push_back(q.line);
    }
    for (BankProblem& repeat : repeatedQuestions(bankQuestions(bank.questions), lines,
                                                 mark("question repeats line %1$s: \"%2$s\""))) {
        bank.problems.push_back(std::move(repeat));
    }
    if (bank.questions.empty() && bank.problems.empty()) {
        bank.problems.push_back(
            {0, text ? tr("has no questions: write one a line, as FLAG|QUESTION|ANSWER")
                     : tr("has no questions: write one a row, with its flag, question and "
                          "answer")});
    }
    if (bank.questions.size() > static_cast<std::size_t>(kBankCapacity)) {
        bank.problems.push_back({0, fill(tr("%1$s questions, more than the %2$s a bank can hold: "
                                            "build part of them with --topic"),
                                         bank.questions.size(), kBankCapacity)});
    }
    std::stable_sort(bank.problems.begin(), bank.problems.end(),
                     [](const BankProblem& a, const BankProblem& b) { return a.where < b.where; });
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

SourceText decodeSource(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);  // a byte order mark some editors put first
    }
    SourceText decoded;
    std::string text(bytes);
    if (text.find('\n') == std::string::npos) {
        std::replace(text.begin(), text.end(), '\r', '\n');  // an old Mac's line ends
    }
    if (validUtf8(text)) {
        decoded.utf8 = std::move(text);
        return decoded;
    }
    decoded.utf8 = fromWindows1252(text, decoded.problems);
    decoded.notes.emplace_back(tr("read as Windows-1252; save as UTF-8 to silence this note"));
    return decoded;
}

SourceBank parseBankSource(std::string_view bytes, SourceForm form) {
    SourceText decoded = decodeSource(bytes);
    if (form != SourceForm::text) {
        const std::string& text = decoded.utf8;
        const Sheet sheet = readSheet(text, form == SourceForm::tsv ? '\t' : csvSeparator(text));
        return parseBankSheet(sheet, std::move(decoded));
    }
    SourceBank bank;
    SourceReader reader(bank);
    readText(decoded.utf8, reader);
    finishBank(bank, std::move(decoded), true);
    return bank;
}

SourceBank parseBankSheet(const Sheet& sheet, SourceText decoded) {
    SourceBank bank;
    SourceReader reader(bank);
    readSpreadsheet(sheet, reader);
    finishBank(bank, std::move(decoded), false);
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
        problems.push_back(fill(tr("flag \"%1$s\" is not a digit 0-9"),
                                shownCp437(std::string(1, question.flag))));
    }
    checkGameText(question.question, TextKind::question, tr(kQuestionWord), kQuestionTextSize,
                  problems);
    checkGameText(question.answer, TextKind::answer, tr(kAnswerWord), kAnswerFieldSize, problems);
    return problems;
}

std::vector<BankProblem> repeatedQuestions(const std::vector<BankQuestion>& questions,
                                           const std::vector<long>& numbers, const char* pattern) {
    std::vector<BankProblem> problems;
    std::map<std::string, long> first;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string shown = normalizeText(questions[i].question);
        const auto [found, isNew] = first.emplace(shown, numbers[i]);
        if (!isNew) {
            problems.push_back(
                {numbers[i], fill(tr(pattern), found->second, shownCp437(questions[i].question))});
        }
    }
    return problems;
}

std::string sourceLine(const BankQuestion& question, const std::vector<std::string>& others) {
    std::string line = sourceText(std::string(1, question.flag)) + "|" +
                       sourceText(question.question) + "|" + sourceText(question.answer);
    for (const std::string& other : others) {
        line += '|' + sourceText(other);
    }
    return line + "\n";
}

std::optional<std::string> sourceLineProblem(const BankQuestion& question) {
    if (question.flag < '0' || question.flag > '9') {
        return fill(tr("flag \"%1$s\" is not a digit 0-9"),
                    shownCp437(std::string(1, question.flag)));
    }
    for (const std::string* text : {&question.question, &question.answer}) {
        for (char c : *text) {
            if (needsEscape(c)) {
                return fill(tr("has a character a source line cannot hold, written as %1$s"),
                            sourceText(std::string(1, c)));
            }
        }
    }
    return std::nullopt;
}

}  // namespace qr
