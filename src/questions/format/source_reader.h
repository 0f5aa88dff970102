#pragma once
// What the text form and the spreadsheet's columns share: one question's
// fields as written, and the reader that makes them a bank's questions and
// problems, with the same checks and messages for every form.

#include <string>
#include <string_view>
#include <vector>

#include "i18n/messages.h"
#include "questions/format/source.h"
#include "questions/format/spreadsheet.h"

namespace qr {

// The texts of a question as its problems name them ("the answer is
// empty"); TRANSLATORS: in Spanish with their article ("la respuesta").
inline constexpr const char* kQuestionWord = mark("question");
inline constexpr const char* kAnswerWord = mark("answer");
inline constexpr const char* kOtherWord = mark("other answer");
inline constexpr const char* kNearMissWord = mark("near miss");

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

// The text without the blanks and tabs around it.
std::string_view trimmed(std::string_view text);

class SourceReader {
  public:
    explicit SourceReader(SourceBank& bank) : bank_(bank) {}

    // A comment's text after its "#": a topic, when it names one.
    void comment(std::string_view text);
    void fail(long line, std::string message);
    // The question checked, its problems told at its line.
    void add(const WrittenQuestion& written);

  private:
    std::string known(std::string name);

    SourceBank& bank_;
    std::string topic_;
};

// The text form: one question a line, FLAG|QUESTION|ANSWER[|OTHER...].
void readText(std::string_view text, SourceReader& reader);
// A spreadsheet's rows, in the columns its header names or its first
// question shows.
void readSpreadsheet(const Sheet& sheet, SourceReader& reader);

}  // namespace qr
