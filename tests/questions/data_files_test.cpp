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
}

}  // namespace
}  // namespace qr
