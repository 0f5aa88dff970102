#include "questions/bank_source.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "core/game_state.h"
#include "questions/loading.h"
#include "screen/cp437.h"

namespace qr {
namespace {

constexpr std::uint8_t kEnye = 165;  // Ñ
constexpr std::uint8_t kStoredEnye = '@';

std::string utf8Of(std::string_view cp437Text) {
    return cp437ToUtf8(cp437Text);
}

std::string inQuotes(std::string_view cp437Text) {
    return "\"" + utf8Of(cp437Text) + "\"";
}

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte no
// sequence can start with.
int sequenceLength(std::uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Decodes UTF-8 strictly into code page 437; the message says what is wrong.
std::optional<std::string> toCp437(std::string_view utf8, std::string& message) {
    std::string out;
    std::size_t p = 0;
    while (p < utf8.size()) {
        const auto lead = static_cast<std::uint8_t>(utf8[p]);
        const auto length = static_cast<std::size_t>(sequenceLength(lead));
        if (length == 0 || p + length > utf8.size()) {
            message = "is not valid UTF-8";
            return std::nullopt;
        }
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<std::uint8_t>(utf8[p + i]);
            if ((next & 0xC0) != 0x80) {
                message = "is not valid UTF-8";
                return std::nullopt;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            message = "is not valid UTF-8";
            return std::nullopt;
        }
        // ASCII stands for itself, control characters too: the checks say
        // why those cannot be shown.
        const int code = cp < 0x80 ? static_cast<int>(cp) : unicodeToCp437(cp);
        if (code < 0) {
            message =
                "has \"" + std::string(utf8.substr(p, length)) + "\", which code page 437 lacks";
            return std::nullopt;
        }
        out += static_cast<char>(code);
        p += length;
    }
    return out;
}

bool showable(std::uint8_t c) {
    return c >= 32 && c != 127 && c != 255;  // 255 shows as a blank
}

bool typeable(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == kEnye;
}

// The text as written is measured; its characters are judged as the game
// sees them (judged: the answer after the game's normalising).
void checkText(const std::string& text, const std::string& judged, const char* what,
               std::size_t longest, bool (*allowed)(std::uint8_t), const char* refusal,
               std::vector<std::string>& problems) {
    const std::string name = what;
    if (text.empty()) {
        problems.push_back(name + " is empty");
        return;
    }
    if (text.size() > longest) {
        problems.push_back(name + " is " + std::to_string(text.size()) +
                           " characters long, more than " + std::to_string(longest));
    }
    if (text.front() == ' ') {
        problems.push_back(name + " begins with a blank");
    }
    if (text.back() == ' ') {
        problems.push_back(name + " ends with a blank");
    }
    std::string told;  // each bad character once
    for (char raw : judged) {
        const auto c = static_cast<std::uint8_t>(raw);
        if (told.find(raw) != std::string::npos) {
            continue;
        }
        if (c == '|' || !allowed(c)) {
            told += raw;
        }
        if (c == '|') {
            problems.push_back(name + " has \"|\", which separates the fields of a source line");
        } else if (!allowed(c)) {
            char code[8];
            std::snprintf(code, sizeof code, "%u", c);
            problems.push_back(
                name + " has a character that cannot be " + refusal + " (code " + code +
                (showable(c) ? ", " + inQuotes(std::string(1, raw)) : std::string()) + ")");
        }
    }
}

std::string padded(const std::string& text, std::size_t size) {
    std::string out = text.substr(0, size);
    for (char& c : out) {
        if (static_cast<std::uint8_t>(c) == kEnye) {
            c = static_cast<char>(kStoredEnye);
        }
    }
    out.resize(size, ' ');
    return out;
}

std::string unpadded(const QuestionRecord& record, std::size_t from, std::size_t size) {
    std::string out(reinterpret_cast<const char*>(record.data()) + from, size);
    out.erase(out.find_last_not_of(' ') + 1);  // npos + 1 == 0 for a field of blanks
    for (char& c : out) {
        if (c == static_cast<char>(kStoredEnye)) {
            c = static_cast<char>(kEnye);
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> questionProblems(const BankQuestion& question) {
    std::vector<std::string> problems;
    if (question.flag < '0' || question.flag > '9') {
        problems.push_back("flag " + inQuotes(std::string(1, question.flag)) +
                           " is not a digit 0-9");
    }
    checkText(question.question, question.question, "question", kQuestionTextSize, showable,
              "shown", problems);
    // The game judges the answer in capitals, so small letters are typeable.
    checkText(question.answer, normalizeText(question.answer), "answer", kAnswerFieldSize, typeable,
              "typed", problems);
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
                                                std::to_string(found->second) + ": " +
                                                inQuotes(questions[i].question)});
        }
    }
    return problems;
}

SourceBank parseBankSource(std::string_view text) {
    SourceBank bank;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);  // a byte order mark some editors put first
    }
    long lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') {
            continue;
        }
        auto fail = [&](std::string message) {
            bank.problems.push_back({lineNumber, std::move(message)});
        };
        std::vector<std::string_view> fields;
        for (std::size_t from = 0;;) {
            const std::size_t bar = line.find('|', from);
            fields.push_back(
                line.substr(from, bar == std::string_view::npos ? line.npos : bar - from));
            if (bar == std::string_view::npos) {
                break;
            }
            from = bar + 1;
        }
        if (fields.size() != 3) {
            fail("expected FLAG|QUESTION|ANSWER, found " + std::to_string(fields.size()) +
                 (fields.size() == 1 ? " field" : " fields"));
            continue;
        }
        if (fields[0].size() != 1 || fields[0][0] < '0' || fields[0][0] > '9') {
            fail("flag must be one digit 0-9, not \"" + std::string(fields[0]) + "\"");
            continue;
        }
        BankQuestion question{fields[0][0], {}, {}};
        std::string message;
        const auto questionText = toCp437(fields[1], message);
        if (!questionText) {
            fail("question " + message);
            continue;
        }
        const auto answerText = toCp437(fields[2], message);
        if (!answerText) {
            fail("answer " + message);
            continue;
        }
        question.question = *questionText;
        question.answer = *answerText;
        for (const auto& [name, value] :
             {std::pair{"question", &question.question}, std::pair{"answer", &question.answer}}) {
            if (value->find(static_cast<char>(kStoredEnye)) != std::string::npos) {
                fail(std::string(name) + " has \"@\", which the game reads as \"Ñ\": write \"Ñ\"");
            }
        }
        for (std::string& problem : questionProblems(question)) {
            fail(std::move(problem));
        }
        bank.questions.push_back(std::move(question));
        bank.lines.push_back(lineNumber);
    }
    for (BankProblem& repeat : repeatedQuestions(bank.questions, bank.lines, "line")) {
        bank.problems.push_back(std::move(repeat));
    }
    if (bank.questions.empty() && bank.problems.empty()) {
        bank.problems.push_back({0, "no questions"});
    }
    if (bank.questions.size() > static_cast<std::size_t>(kMaxBankSize)) {
        bank.problems.push_back({0, std::to_string(bank.questions.size()) +
                                        " questions, more than the " +
                                        std::to_string(kMaxBankSize) + " a bank can hold"});
    }
    return bank;
}

std::optional<std::string> sourceLineProblem(const BankQuestion& question) {
    if (question.flag < '0' || question.flag > '9') {
        return "flag " + inQuotes(std::string(1, question.flag)) + " is not a digit 0-9";
    }
    for (const std::string* text : {&question.question, &question.answer}) {
        for (char c : *text) {
            if (c == '|' || c == '\n' || c == '\r' || c == '\0') {
                return "has a character a source line cannot hold (code " +
                       std::to_string(static_cast<std::uint8_t>(c)) + ")";
            }
        }
    }
    return std::nullopt;
}

QuestionRecord encodeRecord(const BankQuestion& question) {
    const std::string bytes = std::string(1, question.flag) + " " +
                              padded(question.question, kQuestionTextSize) +
                              padded(question.answer, kAnswerFieldSize);
    QuestionRecord record{};
    for (std::size_t i = 0; i < kRecordSize; ++i) {
        record[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    return record;
}

BankQuestion decodeRecord(const QuestionRecord& record) {
    return {static_cast<char>(record[0]), unpadded(record, 2, kQuestionTextSize),
            unpadded(record, kQuestionFieldSize, kAnswerFieldSize)};
}

std::string sourceLine(const BankQuestion& question) {
    return std::string(1, question.flag) + "|" + utf8Of(question.question) + "|" +
           utf8Of(question.answer) + "\n";
}

std::string countText(std::size_t count) {
    return std::to_string(count) + "\r\n";
}

StoredBank readBank(FileSystem& files, const std::string& countName, const std::string& bankName) {
    StoredBank bank;
    long count = 0;
    {
        const auto file = files.open(countName);
        if (!file) {
            bank.failures.push_back(countName + ": cannot be opened");
            return bank;
        }
        const auto number = file->readNumber();
        if (!number) {
            bank.failures.push_back(countName + ": holds no count (digits and a line end)");
            return bank;
        }
        if (*number < 1 || *number > kMaxBankSize) {
            bank.failures.push_back(countName + ": count " + std::to_string(*number) +
                                    " is outside 1 to " + std::to_string(kMaxBankSize));
            return bank;
        }
        count = *number;
    }
    const auto file = files.open(bankName);
    if (!file) {
        bank.failures.push_back(bankName + ": cannot be opened");
        return bank;
    }
    for (long n = 1; n <= count; ++n) {
        const auto record = file->readRecord(n);
        if (!record) {
            bank.failures.push_back(bankName + ": holds " + std::to_string(n - 1) +
                                    " whole records, " + countName + " says " +
                                    std::to_string(count));
            return bank;
        }
        bank.questions.push_back(decodeRecord(*record));
    }
    return bank;
}

std::string writeBank(const std::string& directory, const std::vector<BankQuestion>& questions) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        return directory + ": " + error.message();
    }
    std::string records;
    for (const BankQuestion& question : questions) {
        const QuestionRecord record = encodeRecord(question);
        records.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    // The records first: a count must never promise records not yet there.
    const std::pair<const char*, std::string> contents[] = {
        {"PREGUNTA", records}, {"NUMMAX", countText(questions.size())}};
    for (const auto& [name, bytes] : contents) {
        const fs::path target = fs::path(directory) / name;
        const fs::path temporary = fs::path(directory) / (std::string(".") + name + ".new");
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            if (!out) {
                fs::remove(temporary, error);
                return target.string() + ": cannot be written";
            }
        }
        fs::rename(temporary, target, error);
        if (error) {
            fs::remove(temporary, error);
            return target.string() + ": cannot be written";
        }
    }
    return {};
}

}  // namespace qr
