// The bank tool's report: messages of one kind told a few times, then
// counted.
#include <gtest/gtest.h>

#include <sstream>

#include "questions/tool/report.h"

namespace qr {
namespace {

// Messages that differ only in what they cite are one kind; others are not.
TEST(BankReport, MessagesOfOneKindDifferOnlyInWhatTheyCite) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {"b.txt:12: answer has \".\", which an answer may not hold",
         "b.txt:9: answer has \"-\", which an answer may not hold", true},
        {"has the byte \\x81, which stands for no character",
         "has the byte \\x9D, which stands for no character", true},
        {"la pregunta repite la de la línea 2: «¿BIEN?»",
         "la pregunta repite la de la línea 30: «¿MAL?»", true},
        {"question repeats line 2: \"¿A?\"", "question repeats row 2: \"¿A?\"", false},
        {"answer has \".\", which an answer may not hold",
         "question has \".\", which the game cannot show", false},
        {"has the byte \\x81", "has the byte \\xZZ", false},  // no escape: its letters count
        {"an \"unclosed quote A", "an \"unclosed quote B", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageKind(c.a) == messageKind(c.b), c.same) << c.a << "\n" << c.b;
    }
}

TEST(BankReport, AFewOfEachKindThenHowManyMoreAndAHundredInAll) {
    std::ostringstream err;
    Report report(err, "b.txt");
    for (int i = 1; i <= 7; ++i) {
        report.add("b.txt:" + std::to_string(i) + ": answer has \".\"");
        if (i <= 6) {
            report.add("b.txt:" + std::to_string(i) + ": the flag is empty");
        }
    }
    for (int i = 8; i <= 12; ++i) {  // five of a kind: no more to count
        report.add("b.txt:" + std::to_string(i) + ": question is 9" + std::to_string(i) +
                   " characters long");
    }
    report.tell();
    std::string expected;
    for (int i = 1; i <= 5; ++i) {
        expected += "b.txt:" + std::to_string(i) + ": answer has \".\"\n";
        expected += i == 5 ? "b.txt: and 2 more messages like this\n" : "";
        expected += "b.txt:" + std::to_string(i) + ": the flag is empty\n";
    }
    expected += "b.txt: and 1 more message like this\n";
    for (int i = 8; i <= 12; ++i) {
        expected += "b.txt:" + std::to_string(i) + ": question is 9" + std::to_string(i) +
                    " characters long\n";
    }
    EXPECT_EQ(err.str(), expected);

    // Kinds given apart from the wording, as warnings are; and the limit of all.
    std::ostringstream all;
    Report many(all, "b.txt");
    for (std::size_t i = 0; i < kMostTold + 3; ++i) {
        many.add("same text", "kind " + std::to_string(i));
    }
    many.add("same text", "kind 0");
    many.tell();
    const std::string told = all.str();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), static_cast<long>(kMostTold) + 1);
    EXPECT_NE(told.find("\nb.txt: and 4 more messages\n"), std::string::npos) << told;
    // Told once: a second tell says nothing.
    all.str("");
    many.tell();
    EXPECT_EQ(all.str(), "");
}

}  // namespace
}  // namespace qr
