#include "questions/format/record.h"

#include <algorithm>

#include "screen/charset/cp437.h"

namespace qr {
namespace {

constexpr char kEnyeByte = static_cast<char>(kEnye);
constexpr char kStoredEnye = '@';

std::string padded(const std::string& text, std::size_t size) {
    std::string out = text.substr(0, size);
    std::replace(out.begin(), out.end(), kEnyeByte, kStoredEnye);
    out.resize(size, ' ');
    return out;
}

std::string unpadded(const QuestionRecord& record, std::size_t from, std::size_t size) {
    std::string out(reinterpret_cast<const char*>(record.data()) + from, size);
    out.erase(out.find_last_not_of(' ') + 1);  // npos + 1 == 0 for a field of blanks
    std::replace(out.begin(), out.end(), kStoredEnye, kEnyeByte);
    return out;
}

}  // namespace

std::string normalizeText(std::string_view text) {
    std::string out(text);
    std::size_t last = 1;
    for (std::size_t p = 1; p <= out.size(); ++p) {
        char& c = out[p - 1];
        if (c != ' ') {
            last = p;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
        }
        if (c == kStoredEnye) {
            c = kEnyeByte;
        }
    }
    out.resize(std::min(last, out.size()));
    return out;
}

std::optional<long> leadingNumber(std::string_view text) {
    constexpr std::size_t kMostDigits = 9;  // far above any count, far below overflow
    std::size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\r' || text[p] == '\n')) {
        ++p;
    }
    const std::size_t start = p;
    long value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        if (p - start == kMostDigits) {
            return std::nullopt;
        }
        value = value * 10 + (text[p] - '0');
        ++p;
    }
    if (p == start) {
        return std::nullopt;
    }
    if (p < text.size() && text[p] != ' ' && text[p] != ',' && text[p] != '\r' && text[p] != '\n') {
        return std::nullopt;  // "15O" is a typing mistake, not the count 15
    }
    return value;
}

QuestionRecord encodeRecord(const BankQuestion& question) {
    const std::string bytes = std::string(1, question.flag) + " " +
                              padded(question.question, kQuestionTextSize) +
                              padded(question.answer, kAnswerFieldSize);
    QuestionRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

BankQuestion decodeRecord(const QuestionRecord& record) {
    return {static_cast<char>(record[0]), unpadded(record, 2, kQuestionTextSize),
            unpadded(record, kQuestionFieldSize, kAnswerFieldSize)};
}

std::string countText(std::size_t count) {
    return std::to_string(count) + "\r\n";
}

}  // namespace qr
