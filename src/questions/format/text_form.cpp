// The text form: one question a line, its fields between "|".
#include <string>
#include <vector>

#include "questions/format/source_reader.h"
#include "questions/format/text.h"

namespace qr {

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

}  // namespace qr
