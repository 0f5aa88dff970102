#include "questions/format/source.h"

#include <algorithm>
#include <map>

#include "i18n/messages.h"
#include "questions/format/source_reader.h"
#include "questions/format/spreadsheet.h"
#include "questions/format/text.h"

namespace qr {
namespace {

// What is told of a whole source, once its lines are read.
void finishBank(SourceBank& bank, SourceText&& decoded) {
    const bool text = bank.places == SourcePlace::line;
    for (BankProblem& problem : decoded.problems) {
        bank.problems.push_back(std::move(problem));
    }
    for (std::string& note : decoded.notes) {  // each told once
        if (std::find(bank.notes.begin(), bank.notes.end(), note) == bank.notes.end()) {
            bank.notes.push_back(std::move(note));
        }
    }
    std::vector<long> lines;
    for (const SourceQuestion& q : bank.questions) {
        lines.push_back(q.line);
    }
    const char* repeats = text ? mark("question repeats line %1$s: \"%2$s\"")
                               : mark("question repeats row %1$s: \"%2$s\"");
    for (BankProblem& repeat : repeatedQuestions(bankQuestions(bank.questions), lines, repeats)) {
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

// A text in UTF-16 with tabs between its fields and no "|": a sheet that
// Excel saved as "Unicode text" (.txt), not the text form.
bool excelUnicodeText(const SourceText& decoded) {
    const bool utf16 =
        decoded.encoding == SourceEncoding::utf16le || decoded.encoding == SourceEncoding::utf16be;
    return utf16 && decoded.utf8.find('\t') != std::string::npos &&
           decoded.utf8.find('|') == std::string::npos;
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

SourceBank parseBankSource(std::string_view bytes, SourceForm form) {
    SourceText decoded = decodeSource(bytes);
    if (form == SourceForm::text && excelUnicodeText(decoded)) {
        form = SourceForm::tsv;
        decoded.notes.emplace_back(
            tr("read as a spreadsheet's columns between tabs, as Excel saves \"Unicode text\""));
    }
    if (form != SourceForm::text) {
        const std::string& text = decoded.utf8;
        // What the decoding told by line, told by the sheet's row.
        const std::vector<long> rows = lineRows(text);
        for (BankProblem& problem : decoded.problems) {
            if (problem.where > 0 && static_cast<std::size_t>(problem.where) <= rows.size()) {
                problem.where = rows[static_cast<std::size_t>(problem.where) - 1];
            }
        }
        const Sheet sheet = readSheet(text, form == SourceForm::tsv ? '\t' : csvSeparator(text));
        return parseBankSheet(sheet, std::move(decoded));
    }
    SourceBank bank;
    SourceReader reader(bank);
    readText(decoded.utf8, reader);
    finishBank(bank, std::move(decoded));
    return bank;
}

SourceBank parseBankSheet(const Sheet& sheet, SourceText decoded) {
    SourceBank bank;
    bank.places = SourcePlace::row;
    SourceReader reader(bank);
    readSpreadsheet(sheet, reader);
    finishBank(bank, std::move(decoded));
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

}  // namespace qr
