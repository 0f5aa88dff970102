#include "questions/format/others.h"

#include <algorithm>

#include "questions/format/record.h"
#include "questions/format/text.h"
#include "screen/charset/cp437.h"

namespace qr {
namespace {

constexpr char kSeparator = '|';

bool typeableByte(char c) {
    const auto code = static_cast<std::uint8_t>(c);
    // What the line editor leaves of a key: blank to "z" with the small
    // letters made capitals, and "[" made Ñ.
    return (code >= ' ' && code <= 'Z') || (code > '[' && code < 'a') || code == kEnye;
}

std::optional<long> recordNumber(std::string_view text) {
    if (text.empty() || text.size() > 4 || text.front() == '0' ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const long number = std::stol(std::string(text));
    return number <= kBankCapacity ? std::optional(number) : std::nullopt;
}

// The forms of one line, or nothing when it is bad.
std::optional<std::pair<long, std::vector<std::string>>> parseLine(std::string_view line) {
    const std::size_t bar = line.find(kSeparator);
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = recordNumber(line.substr(0, bar));
    if (!number) {
        return std::nullopt;
    }
    std::vector<std::string> forms;
    for (std::size_t from = bar + 1;;) {
        const std::size_t next = line.find(kSeparator, from);
        const std::string_view form = line.substr(from, next - from);
        if (!isTypeable(form) || forms.size() == kMostOtherForms) {
            return std::nullopt;
        }
        forms.emplace_back(form);
        if (next == std::string_view::npos) {
            break;
        }
        from = next + 1;
    }
    return std::pair{*number, std::move(forms)};
}

}  // namespace

bool isTypeable(std::string_view text) {
    return !text.empty() && text.size() <= kAnswerFieldSize && text.front() != ' ' &&
           std::all_of(text.begin(), text.end(), typeableByte);
}

OthersFile parseOthers(std::string_view text) {
    OthersFile file;
    long number = 0;
    while (!text.empty()) {
        ++number;
        const std::string_view line = takeLine(text);
        auto parsed = parseLine(line);
        if (!parsed || file.forms.count(parsed->first) != 0) {
            file.badLines.push_back(number);
            continue;
        }
        file.forms.insert(std::move(*parsed));
    }
    return file;
}

std::string othersText(const OtherForms& forms) {
    std::string out;
    for (const auto& [record, list] : forms) {
        if (list.empty()) {
            continue;
        }
        out += std::to_string(record);
        for (const std::string& form : list) {
            out += kSeparator + form;
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace qr
