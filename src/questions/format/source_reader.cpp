/*
 * Checks a question's written fields, converts them to the game's characters and files the result
 * in the bank. A question's problems gather in one list, which checkedText and addForm extend, and
 * are then reported together at its line. The current topic lasts between calls: comment and add
 * change it and add stamps it on the question it stores, so calls must come in the source's order.
 */
#include "questions/format/source_reader.h"

#include <algorithm>

#include "questions/format/others.h"
#include "questions/format/text.h"
#include "questions/format/topic_names.h"

namespace qr {
namespace {

constexpr const char* kFlagHint =
    mark("write 0 for a normal question, 1 to 9 for one that needs paper and pencil");

// A longer problem list is how a failed conversion is noticed. An answer of "@" is refused and
// converts to nothing; without this test it would also be told as empty.
std::string checkedText(std::string_view written, TextKind kind, const std::string& what,
                        std::size_t longest, std::vector<std::string>& problems) {
    const std::size_t before = problems.size();
    std::string converted = convertSourceText(written, kind, what, problems);
    if (problems.size() == before) {  // what is left over says little about what was meant
        checkGameText(converted, kind, what, longest, problems);
    }
    return converted;
}

// Blanks decide only whether the form counts as empty. It is then checked untrimmed, so one with a
// blank at an end is reported and not kept.
void addForm(std::string_view written, const std::string& what, std::vector<std::string>& forms,
             std::vector<std::string>& problems) {
    if (trimmed(written).empty()) {
        return;  // an empty cell, or "|" at the end of a line
    }
    const std::size_t before = problems.size();
    std::string typed =
        checkedText(written, TextKind::typed, fill(tr("%1$s \"%2$s\""), what, shownUtf8(written)),
                    kAnswerFieldSize, problems);
    if (problems.size() == before) {  // judging what no player can type tells nothing
        forms.push_back(std::move(typed));
    }
}

}  // namespace

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // For "  A B " first is 2 and the last is 4, so 3 characters are kept, as a view into text.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void SourceReader::comment(std::string_view text) {
    if (auto name = topicOf(text)) {
        topic_ = known(std::move(*name));
    }
}

void SourceReader::fail(long line, std::string message) {
    bank_.problems.push_back({line, std::move(message)});
}

void SourceReader::add(const WrittenQuestion& written) {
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
    // With a bad flag the 0 only fills the field: the other texts are still checked and told, but
    // the question is not stored.
    q.question.flag = flagIsDigit ? flag[0] : '0';
    q.question.question = checkedText(written.question, TextKind::question, tr(kQuestionWord),
                                      kQuestionTextSize, problems);
    q.question.answer =
        checkedText(written.answer, TextKind::answer, tr(kAnswerWord), kAnswerFieldSize, problems);
    for (const std::string& other : written.others) {
        if (!other.empty() && other.front() == '~') {
            addForm(std::string_view(other).substr(1), tr(kNearMissWord), q.nearMisses, problems);
        } else {
            addForm(other, tr(kOtherWord), q.others, problems);
        }
    }
    for (const std::string& nearMiss : written.nearMisses) {
        const bool marked = !nearMiss.empty() && nearMiss.front() == '~';
        // The "~" is optional here; a lone one leaves nothing, which addForm skips.
        addForm(std::string_view(nearMiss).substr(marked ? 1 : 0), tr(kNearMissWord), q.nearMisses,
                problems);
    }
    // Counts only the forms that passed; those over the limit are told but stay in the question.
    if (q.others.size() > kMostOtherForms) {
        problems.push_back(fill(tr("has %1$s other answers, more than the %2$s the game keeps "
                                   "for a question: keep those a player is most likely to type"),
                                q.others.size(), kMostOtherForms));
    }
    for (std::string& problem : problems) {
        fail(written.line, std::move(problem));
    }
    // A topic cell left blank keeps the topic above, as a teacher fills a
    // sheet and as merged cells are saved.
    if (!trimmed(written.topic).empty()) {
        // Set before the question is stored, so that it covers this row, and even when the flag is
        // bad, so that later rows inherit it.
        topic_ = known(foldedName(written.topic));
    }
    if (flagIsDigit) {  // kept for the checks across lines
        q.line = written.line;
        q.topic = topic_;
        bank_.questions.push_back(std::move(q));
    }
}

// The topic, listed the first time it is named.
std::string SourceReader::known(std::string name) {
    if (std::find(bank_.topics.begin(), bank_.topics.end(), name) == bank_.topics.end()) {
        bank_.topics.push_back(name);
    }
    return name;
}

}  // namespace qr
