#include "questions/bank_source.h"

#include <gtest/gtest.h>

#include "screen/cp437.h"
#include "support/fake_files.h"

namespace qr {
namespace {

std::string problemsText(const SourceBank& bank) {
    std::string out;
    for (const BankProblem& p : bank.problems) {
        out += std::to_string(p.where) + ": " + p.message + "\n";
    }
    return out;
}

TEST(BankSource, GoodLinesCommentsAndBlankLines) {
    const SourceBank bank = parseBankSource(
        "\xEF\xBB\xBF# GEOGRAFIA\n"
        "0|¿CUAL ES LA CAPITAL DE ESPAÑA?|MADRID\r\n"
        "\n"
        "   \t\n"
        "1|DIBUJE UN CUADRADO. ¿CUANTOS LADOS TIENE?|4\n"
        "#0|COMENTADA?|NO\n"
        "0|¿como se dice hola en ingles?|hello\n"
        "0|" +
        std::string(80, 'X') + "|" + std::string(20, 'Y'));  // no line end at the end
    EXPECT_EQ(problemsText(bank), "");
    const std::vector<BankQuestion> expected = {
        {'0', cp437("¿CUAL ES LA CAPITAL DE ESPAÑA?"), "MADRID"},
        {'1', "DIBUJE UN CUADRADO. " + cp437("¿CUANTOS LADOS TIENE?"), "4"},
        {'0', cp437("¿como se dice hola en ingles?"), "hello"},
        {'0', std::string(80, 'X'), std::string(20, 'Y')},
    };
    EXPECT_EQ(bank.questions, expected);
    EXPECT_EQ(bank.lines, (std::vector<long>{2, 5, 7, 8}));
}

TEST(BankSource, EveryBadLineIsReportedWithItsNumber) {
    struct Case {
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"0|SIN RESPUESTA?", "expected FLAG|QUESTION|ANSWER, found 2 fields"},
        {"0|A?|B|C", "expected FLAG|QUESTION|ANSWER, found 4 fields"},
        {"PREGUNTA SUELTA", "expected FLAG|QUESTION|ANSWER, found 1 field"},
        {"X|A?|B", "flag must be one digit 0-9, not \"X\""},
        {"10|A?|B", "flag must be one digit 0-9, not \"10\""},
        {"|A?|B", "flag must be one digit 0-9, not \"\""},
        {"0||B", "question is empty"},
        {"0|A?|", "answer is empty"},
        {"0|" + std::string(81, 'Q') + "|B", "question is 81 characters long, more than 80"},
        {"0|A?|" + std::string(21, 'B'), "answer is 21 characters long, more than 20"},
        {"0| A?|B", "question begins with a blank"},
        {"0|A? |B", "question ends with a blank"},
        {"0|A?| B", "answer begins with a blank"},
        {"0|A?|B ", "answer ends with a blank"},
        {"0|A\tB?|C", "question has a character that cannot be shown (code 9)"},
        {"0|A?|B-C", "answer has a character that cannot be typed (code 45, \"-\")"},
        {"0|A?|CAFÉ", "answer has a character that cannot be typed (code 144, \"É\")"},
        {"0|A?|ñu", "answer has a character that cannot be typed (code 164, \"ñ\")"},
        {"0|A?|¿B", "answer has a character that cannot be typed (code 168, \"¿\")"},
        {"0|PRECIO EN €?|B", "question has \"€\", which code page 437 lacks"},
        {"0|Á?|B", "question has \"Á\", which code page 437 lacks"},
        {"0|A?|\xC3(", "answer is not valid UTF-8"},
        {"0|A\xFF?|B", "question is not valid UTF-8"},
        {"0|A\xC0\xAF?|B", "question is not valid UTF-8"},      // overlong "/"
        {"0|A\xED\xA0\x80?|B", "question is not valid UTF-8"},  // a surrogate
        {"0|ESPA@A?|B", "question has \"@\", which the game reads as \"Ñ\": write \"Ñ\""},
        {"0|A?|PI@A", "answer has \"@\", which the game reads as \"Ñ\": write \"Ñ\""},
    };
    for (const Case& c : cases) {
        const SourceBank bank =
            parseBankSource("# CABECERA\n0|BUENA?|SI\n" + c.line + "\n0|OTRA?|NO\n");
        ASSERT_EQ(bank.problems.size(), 1u) << c.line << "\n" << problemsText(bank);
        EXPECT_EQ(bank.problems[0].where, 3) << c.line;
        EXPECT_EQ(bank.problems[0].message, c.message) << c.line;
    }
}

TEST(BankSource, RepeatsEmptyAndOversizedBanks) {
    const SourceBank repeats =
        parseBankSource("0|¿QUE ES?|ALGO\n0|¿OTRA?|SI\n1|¿QUE ES?|OTRA COSA\n0|¿que es?|ALGO\n");
    EXPECT_EQ(problemsText(repeats),
              "3: question repeats line 1: \"¿QUE ES?\"\n"
              "4: question repeats line 1: \"¿que es?\"\n");

    EXPECT_EQ(problemsText(parseBankSource("# SOLO COMENTARIOS\n\n")), "0: no questions\n");
    std::string big;
    for (int n = 1; n <= 1501; ++n) {
        big += "0|PREGUNTA " + std::to_string(n) + "?|R\n";
    }
    EXPECT_EQ(problemsText(parseBankSource(big)),
              "0: 1501 questions, more than the 1500 a bank can hold\n");
    big.erase(big.rfind("0|PREGUNTA"));
    EXPECT_EQ(parseBankSource(big).questions.size(), 1500u);
    EXPECT_EQ(problemsText(parseBankSource(big)), "");
}

TEST(BankRecords, EncodeAndDecodeTheFixedFields) {
    const BankQuestion question{'1', cp437("¿CUANTOS AÑOS?"), cp437("CAÑA 2")};
    const QuestionRecord record = encodeRecord(question);
    EXPECT_EQ(std::string(record.begin(), record.end()), testing::fakeRecord('1',
                                                                             "\xA8"
                                                                             "CUANTOS A@OS?",
                                                                             "CA@A 2"));
    EXPECT_EQ(decodeRecord(record), question);
    EXPECT_EQ(sourceLine(question), "1|¿CUANTOS AÑOS?|CAÑA 2\n");

    // Decoding keeps what it finds: the game, not the tool, makes capitals.
    const std::string odd = testing::fakeRecord(' ', " hola  mundo", "");
    QuestionRecord raw{};
    std::copy(odd.begin(), odd.end(), raw.begin());
    EXPECT_EQ(decodeRecord(raw), (BankQuestion{' ', " hola  mundo", ""}));
    EXPECT_EQ(countText(150), "150\r\n");
}

TEST(BankRecords, QuestionsAStoredBankMayHoldThatCannotBePlayed) {
    struct Case {
        BankQuestion question;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {{'0', "BIEN?", "si"}, {}},  // small letters are judged in capitals
        {{'A', "BIEN?", "SI"}, {"flag \"A\" is not a digit 0-9"}},
        {{' ', "BIEN?", "SI"}, {"flag \" \" is not a digit 0-9"}},
        {{'0', "", "SI"}, {"question is empty"}},
        {{'0', "BIEN?", ""}, {"answer is empty"}},
        {{'0', std::string("A\0B?", 4), "SI"},
         {"question has a character that cannot be shown (code 0)"}},
        {{'0', "A\x7F?", "SI"}, {"question has a character that cannot be shown (code 127)"}},
        {{'0', "A\xFF?", "SI"}, {"question has a character that cannot be shown (code 255)"}},
        {{'0', "A|B?", "SI"}, {"question has \"|\", which separates the fields of a source line"}},
        {{'0', "BIEN?", "S.I.-"},
         {"answer has a character that cannot be typed (code 46, \".\")",
          "answer has a character that cannot be typed (code 45, \"-\")"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(questionProblems(c.question), c.problems) << cp437ToUtf8(c.question.question);
    }
    EXPECT_EQ(sourceLineProblem({'0', "A|B?", "C"}),
              "has a character a source line cannot hold (code 124)");
    EXPECT_EQ(sourceLineProblem({'0', "A?", std::string("C\0", 2)}),
              "has a character a source line cannot hold (code 0)");
    EXPECT_EQ(sourceLineProblem({'x', "A?", "C"}), "flag \"x\" is not a digit 0-9");
    EXPECT_EQ(sourceLineProblem({'0', "A?", "C"}), std::nullopt);
}

TEST(BankFiles, ReadBackWhatIsThereAndSayWhatIsMissing) {
    testing::FakeFiles files;
    files.setBank({{'0', "UNO?", "1"}, {'2', "DOS?", "DO@A"}});
    StoredBank bank = readBank(files, "A:NUMMAX", "A:PREGUNTA");
    EXPECT_EQ(bank.failures, std::vector<std::string>{});
    EXPECT_EQ(bank.questions,
              (std::vector<BankQuestion>{{'0', "UNO?", "1"}, {'2', "DOS?", cp437("DOÑA")}}));

    struct Case {
        std::string count;
        std::string failure;
    };
    const Case cases[] = {
        {"3\r\n", "A:PREGUNTA: holds 2 whole records, A:NUMMAX says 3"},
        {"DOS\r\n", "A:NUMMAX: holds no count (digits and a line end)"},
        {"0\r\n", "A:NUMMAX: count 0 is outside 1 to 1500"},
        {"1501\r\n", "A:NUMMAX: count 1501 is outside 1 to 1500"},
    };
    for (const Case& c : cases) {
        files.setFile("A:NUMMAX", c.count);
        bank = readBank(files, "A:NUMMAX", "A:PREGUNTA");
        EXPECT_EQ(bank.failures, std::vector<std::string>{c.failure});
    }
    files.setFile("A:NUMMAX", "2\r\n");
    files.removeFile("A:PREGUNTA");
    EXPECT_EQ(readBank(files, "A:NUMMAX", "A:PREGUNTA").failures,
              std::vector<std::string>{"A:PREGUNTA: cannot be opened"});
    files.removeFile("A:NUMMAX");
    EXPECT_EQ(readBank(files, "A:NUMMAX", "A:PREGUNTA").failures,
              std::vector<std::string>{"A:NUMMAX: cannot be opened"});
}

}  // namespace
}  // namespace qr
