#include "questions/data_files.h"

#include <gtest/gtest.h>

#include "support/fake_files.h"

namespace qr {
namespace {

TEST(LeadingNumber, ReadsTheFirstFieldOfACountFile) {
    struct Case {
        std::string text;
        std::optional<long> expected;
    };
    const Case cases[] = {
        {"150\r\n", 150},
        {"1500", 1500},
        {"  \r\n\n  42 more text", 42},
        {"7,8", 7},
        {"0\n", 0},
        {"", std::nullopt},
        {" \r\n ", std::nullopt},
        {"-5\n", std::nullopt},
        {"CIEN\n", std::nullopt},
        {"15O\n", std::nullopt},
        {"\t150\n", std::nullopt},
        {"999999999\n", 999999999},
        {"1234567890\n", std::nullopt},
        {"99999999999999999999999\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leadingNumber(c.text), c.expected) << "text \"" << c.text << "\"";
    }
}

// Each line of OTRAS alone: the forms it gives, or none when it is bad.
TEST(OthersFile, EachLineGivesItsFormsOrNothingWhenBad) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> forms;  // empty: a bad line
    };
    const std::string enye =
        "IRU\xA5"
        "A";  // Ñ as byte 165
    const Case cases[] = {
        {"two forms", "734|TCHAIKOVSKY|CHAIKOVSKY", {"TCHAIKOVSKY", "CHAIKOVSKY"}},
        {"one form with a blank and an Ñ", "12|" + enye + " Y ELLA", {enye + " Y ELLA"}},
        {"signs the line editor takes", "1|VALLE-INCLAN'S_\\^`]", {"VALLE-INCLAN'S_\\^`]"}},
        {"twenty characters", "1500|" + std::string(20, 'X'), {std::string(20, 'X')}},
        {"eight forms", "9|A|B|C|D|E|F|G|H", {"A", "B", "C", "D", "E", "F", "G", "H"}},
        {"nine forms", "9|A|B|C|D|E|F|G|H|I", {}},
        {"twenty-one characters", "9|" + std::string(21, 'X'), {}},
        {"no form", "9|", {}},
        {"an empty form", "9|A||B", {}},
        {"a bar at the end", "9|A|", {}},
        {"no bar", "9", {}},
        {"the capitals' ends", "9|AZ|ZA|Z", {"AZ", "ZA", "Z"}},
        {"the sign just below the small letters", "9|`", {"`"}},
        {"small letters, which the line editor never gives", "9|Madrid", {}},
        {"the first small letter alone", "9|a", {}},
        {"the first small letter among capitals", "9|CAaA", {}},
        {"the last small letter", "9|z", {}},
        {"\"[\", which the line editor makes Ñ", "9|IRU[A", {}},
        {"a leading blank", "9| MADRID", {}},
        {"an accented letter",
         "9|MADR\xA1"
         "D",
         {}},
        {"a tab", "9|A\tB", {}},
        {"record 0", "0|A", {}},
        {"record 1501", "1501|A", {}},
        {"a leading zero", "09|A", {}},
        {"a sign", "+9|A", {}},
        {"blanks around the number", " 9|A", {}},
        {"a blank line", "", {}},
    };
    for (const Case& c : cases) {
        const OthersFile file = parseOthers(c.line + "\n");
        if (c.forms.empty()) {
            EXPECT_TRUE(file.forms.empty()) << c.what;
            EXPECT_EQ(file.badLines, std::vector<long>{1}) << c.what;
        } else {
            EXPECT_EQ(file.badLines, std::vector<long>{}) << c.what;
            ASSERT_EQ(file.forms.size(), 1u) << c.what;
            EXPECT_EQ(file.forms.begin()->second, c.forms) << c.what;
        }
    }
}

TEST(OthersFile, ABadLineLosesOnlyItsOwnForms) {
    const OthersFile file = parseOthers(
        "3|TRES\r\n"
        "oops\r\n"
        "1|UNO|ONE\n"
        "3|REPEATED\n"
        "\n"
        "2|DOS");  // no line end at the end
    EXPECT_EQ(file.forms, (OtherForms{{1, {"UNO", "ONE"}}, {2, {"DOS"}}, {3, {"TRES"}}}));
    EXPECT_EQ(file.badLines, (std::vector<long>{2, 4, 5}));
    EXPECT_TRUE(parseOthers("").forms.empty());
    EXPECT_TRUE(parseOthers("").badLines.empty());
}

TEST(OthersFile, WrittenInRecordOrderAndReadBackTheSame) {
    const OtherForms forms = {{734, {"TCHAIKOVSKY", "CHAIKOVSKY"}}, {2, {"EEUU"}}, {5, {}}};
    const std::string text = othersText(forms);
    EXPECT_EQ(text, "2|EEUU\r\n734|TCHAIKOVSKY|CHAIKOVSKY\r\n");
    const OthersFile back = parseOthers(text);
    EXPECT_EQ(back.forms, (OtherForms{{2, {"EEUU"}}, {734, {"TCHAIKOVSKY", "CHAIKOVSKY"}}}));
    EXPECT_TRUE(back.badLines.empty());
}

TEST(FakeFiles, ServesABankAndFailsChosenCallsOnly) {
    testing::FakeFiles files;
    files.setNumberedBank(3);
    files.failOpen("A:NUMMAX");
    files.failReadRecord("A:PREGUNTA", 2, 2);

    EXPECT_EQ(files.open("A:NUMMAX"), nullptr);
    {
        auto count = files.open("A:NUMMAX");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(files.openNow("A:NUMMAX"), 1);
        EXPECT_EQ(count->readNumber(), 3);
    }
    EXPECT_EQ(files.openNow("A:NUMMAX"), 0);

    auto bank = files.open("A:PREGUNTA");
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(bank->readRecord(2));
    EXPECT_FALSE(bank->readRecord(2));
    const auto record = bank->readRecord(2);
    ASSERT_TRUE(record);
    EXPECT_EQ(std::string(record->begin(), record->begin() + 14), "0 PREGUNTA 2? ");
    EXPECT_EQ(std::string(record->begin() + 82, record->begin() + 85), "R2 ");
    EXPECT_FALSE(bank->readRecord(4));  // past the end
    EXPECT_FALSE(bank->readRecord(0));

    EXPECT_EQ(files.opens("A:NUMMAX"), 2);
    EXPECT_EQ(files.recordReads("A:PREGUNTA"), 5);
    EXPECT_EQ(files.recordsRead("A:PREGUNTA"), std::vector<long>{2});
    const std::vector<std::string> expectedLog = {
        "open A:NUMMAX failed",
        "open A:NUMMAX",
        "number A:NUMMAX",
        "close A:NUMMAX",
        "open A:PREGUNTA",
        "record A:PREGUNTA 2 failed",
        "record A:PREGUNTA 2 failed",
        "record A:PREGUNTA 2",
        "record A:PREGUNTA 4 failed",
        "record A:PREGUNTA 0 failed",
    };
    EXPECT_EQ(files.log, expectedLog);

    files.setFile("A:OTRAS", "1|UNO\r\n");
    files.failReadOthers("A:OTRAS");
    auto others = files.open("A:OTRAS");
    ASSERT_NE(others, nullptr);
    EXPECT_FALSE(others->readOthers());
    EXPECT_EQ(others->readOthers(), (OtherForms{{1, {"UNO"}}}));
    EXPECT_EQ(files.othersReads("A:OTRAS"), 2);
}

}  // namespace
}  // namespace qr
