#include <gtest/gtest.h>

#include "questions/format/source.h"
#include "questions/format/text.h"
#include "screen/charset/cp437.h"
#include "support/bank_files.h"
#include "support/fake_files.h"

namespace qr {
namespace {

std::vector<long> linesOf(const SourceBank& bank) {
    std::vector<long> lines;
    for (const SourceQuestion& q : bank.questions) {
        lines.push_back(q.line);
    }
    return lines;
}

TEST(BankSource, GoodLinesCommentsAndBlankLines) {
    // The longest question, in words short enough for the game's rows.
    const std::string longest = std::string(40, 'X') + " " + std::string(39, 'X');
    const SourceBank bank = parseBankSource(
        "\xEF\xBB\xBF# GEOGRAFIA\n"
        "0|¿CUAL ES LA CAPITAL DE ESPAÑA?|MADRID\r\n"
        "\n"
        "   \t\n"
        "1|DIBUJE UN CUADRADO. ¿CUANTOS LADOS TIENE? (EN CIFRAS)|4\n"
        "#0|COMENTADA?|NO\n"
        "0|¿QUE PEZ RESPIRA POR BRANQUIAS?|BRANQUIAS|AGALLAS||\n"
        "0|" +
        longest + "|" + std::string(20, 'Y'));  // no line end at the end
    EXPECT_EQ(problemsText(bank), "");
    const std::vector<BankQuestion> expected = {
        {'0', cp437("¿CUAL ES LA CAPITAL DE ESPAÑA?"), "MADRID"},
        {'1', "DIBUJE UN CUADRADO. " + cp437("¿CUANTOS LADOS TIENE? (EN CIFRAS)"), "4"},
        {'0', cp437("¿QUE PEZ RESPIRA POR BRANQUIAS?"), "BRANQUIAS"},
        {'0', longest, std::string(20, 'Y')},
    };
    EXPECT_EQ(bankQuestions(bank.questions), expected);
    EXPECT_EQ(linesOf(bank), (std::vector<long>{2, 5, 7, 8}));
    // Other answers are kept for the checks; empty fields after the answer are nothing.
    EXPECT_EQ(bank.questions[2].others, std::vector<std::string>{"AGALLAS"});
    EXPECT_TRUE(bank.questions[0].others.empty());
}

// What an author types is made what the game shows: capitals, no accents.
TEST(BankSource, SmallLettersAndAccentsBecomeTheGamesCapitals) {
    struct Case {
        std::string written;
        std::string shown;  // UTF-8 of the code page 437 result
    };
    const Case cases[] = {
        {"¿cuál es la capital de perú?", "¿CUAL ES LA CAPITAL DE PERU?"},
        {"ÁÉÍÓÚ áéíóú àèìòù âêîôû", "AEIOU AEIOU AEIOU AEIOU"},
        {"ÄËÏÖÜ äëïöü ÿ", "AEIOU AEIOU Y"},
        {"ñ Ñ ç Ç æ Æ", "Ñ Ñ Ç Ç Æ Æ"},
        {"¿¡ª º! 3,5 ÷ ½", "¿¡ª º! 3,5 ÷ ½"},  // signs stay as they are
        {"DVOŘÁK, ŁÓDŹ, ŠOSTAKÓVICH, Ø", "DVORAK, LODZ, SOSTAKOVICH, O"},
    };
    for (const Case& c : cases) {
        const SourceBank bank = parseBankSource("0|" + c.written + "?|SI\n");
        ASSERT_EQ(problemsText(bank), "") << c.written;
        EXPECT_EQ(cp437ToUtf8(bank.questions[0].question.question), c.shown + "?") << c.written;
    }
    const SourceBank answers = parseBankSource("0|¿NOMBRE?|josé maría ñú|maría|Ángel\n");
    ASSERT_EQ(problemsText(answers), "");
    EXPECT_EQ(cp437ToUtf8(answers.questions[0].question.answer), "JOSE MARIA ÑU");
    EXPECT_EQ(answers.questions[0].others, (std::vector<std::string>{"MARIA", "ANGEL"}));
}

TEST(BankSource, EveryBadLineIsReportedWithItsNumberAndTheFix) {
    struct Case {
        std::string line;
        std::string message;
    };
    const std::string flagHint =
        ": write 0 for a normal question, 1 to 9 for one that needs paper and pencil";
    const Case cases[] = {
        {"0|SIN RESPUESTA?",
         "expected FLAG|QUESTION|ANSWER, found 2 fields: separate the flag, the question and the "
         "answer with \"|\""},
        {"PREGUNTA SUELTA",
         "expected FLAG|QUESTION|ANSWER, found 1 field: separate the flag, the question and the "
         "answer with \"|\""},
        {"X|A?|B", "the flag must be one digit, not \"X\"" + flagHint},
        {"10|A?|B", "the flag must be one digit, not \"10\"" + flagHint},
        {"\x1B|A?|B", "the flag must be one digit, not \"\\x1B\"" + flagHint},
        {"|A?|B", "the flag is empty" + flagHint},
        {"0||B", "the question is empty"},
        {"0|A?|", "the answer is empty"},
        {"0|" + std::string(81, 'Q') + "|B", "question is 81 characters long: shorten it to 80"},
        {"0|A?|" + std::string(21, 'B'), "answer is 21 characters long: shorten it to 20"},
        {"0| A?|B", "question begins with a blank: remove it"},
        {"0|A? |B", "question ends with a blank: remove it"},
        {"0|A?|B ", "answer ends with a blank: remove it"},
        {"0|A\tB?|C", "question has a tab, which the game cannot show: write a blank"},
        {"0|A\x07?|C", "question has a control character (\\x07): remove it"},
        {"0|A\u0085?|C", "question has a control character (\\u0085): remove it"},
        {"0|A• B?|C", "question has \"•\", which the game cannot show: leave it out"},
        {"0|A\u00A0B?|C", "question has a no-break space: write a plain blank"},
        {"0|PRECIO EN €?|B", "question has \"€\", which the game cannot show: write EUROS"},
        {"0|“A?|B", "question has \"“\", which the game cannot show: write \""},
        {"0|A?|B-C", "answer has \"-\", which an answer may not hold: write a blank instead"},
        {"0|A?|S.A.", "answer has \".\", which an answer may not hold: leave it out"},
        {"0|A?|GARÇON", "answer has \"Ç\", which an answer may not hold: write C"},
        {"0|A?|¿B", "answer has \"¿\", which an answer may not hold: leave it out"},
        {"0|A?|ΣB",
         "answer has \"Σ\", which an answer may not hold: the players type only A to "
         "Z, Ñ, 0 to 9 and blanks"},
        // OTRAS keeps eight forms a record; a ninth would lose the game the whole line.
        {"0|A?|B|C|D|E|F|G|H|I|J|K",
         "has 9 other answers, more than the 8 the game keeps for a question: keep those a "
         "player is most likely to type"},
        // The line editor takes a hyphen but no "¿".
        {"0|A?|B|¿C", "other answer \"¿C\" has \"¿\", which the players cannot type: leave it out"},
        {"0|A?|B|" + std::string(21, 'C'),
         "other answer \"" + std::string(21, 'C') + "\" is 21 characters long: shorten it to 20"},
        {"0|ESPA@A?|B",
         "question has \"@\", which the game shows as \"Ñ\": write Ñ if that is "
         "meant, or leave it out"},
    };
    for (const Case& c : cases) {
        const SourceBank bank =
            parseBankSource("# CABECERA\n0|¿BUENA, JOSé?|SI\n" + c.line + "\n0|OTRA?|NO\n");
        ASSERT_EQ(bank.problems.size(), 1u) << c.line << "\n" << problemsText(bank);
        EXPECT_EQ(bank.problems[0].where, 3) << c.line;
        EXPECT_EQ(bank.problems[0].message, c.message) << c.line;
    }
    // Near misses stay in the source: as many as the author likes.
    EXPECT_EQ(problemsText(parseBankSource("0|A?|B|C|D|E|F|G|H|I|J|~K|~L\n")), "");
    // An other answer that no player can type is told, and not judged.
    const SourceBank untypeable = parseBankSource("0|¿PECES?|BRANQUIAS|¿AGALLAS|AGALLAS\n");
    EXPECT_EQ(untypeable.problems.size(), 1u);
    EXPECT_EQ(untypeable.questions[0].others, std::vector<std::string>{"AGALLAS"});
}

// A topic line is a name: in capitals, or short and of letters alone, in
// any case; anything more is a comment.
TEST(BankSource, TopicsAreNamedByCapitalsOrByShortNamesOfLetters) {
    const SourceBank bank = parseBankSource(
        "# Banco de prueba: comentarios en minusculas\n"
        "0|¿SIN TEMA?|SI\n"
        "# HISTORIA\n"
        "0|¿UNO?|UNO\n"
        "#0|COMENTADA?|NO\n"
        "#ARTE\n"
        "# revisar estas tres preguntas\n"  // four words
        "# Siglo 20\n"                      // a figure
        "# ¿Y esto?\n"                      // signs
        "0|¿DOS?|DOS\n"
        "#  ARTE   Y CINE  \n"
        "0|¿TRES?|TRES\n"
        "# Geografía\n"
        "0|¿CUATRO?|CUATRO\n"
        "# HISTÓRIA\n"  // the same topic, however it is accented
        "0|¿CINCO?|CINCO\n"
        "# arte y cine\n"
        "0|¿SEIS?|SEIS\n"
        "#\tHistoria de España\n"
        "0|¿SIETE?|SIETE\n"
        "# SIGLO XX: GUERRAS\n"  // in capitals, anything goes
        "0|¿OCHO?|OCHO\n");
    ASSERT_EQ(problemsText(bank), "");
    EXPECT_EQ(bank.topics, (std::vector<std::string>{"HISTORIA", "ARTE Y CINE", "GEOGRAFIA",
                                                     "HISTORIA DE ESPAÑA", "SIGLO XX: GUERRAS"}));
    std::vector<std::string> topics;
    for (const SourceQuestion& q : bank.questions) {
        topics.push_back(q.topic);
    }
    EXPECT_EQ(topics, (std::vector<std::string>{"", "HISTORIA", "HISTORIA", "ARTE Y CINE",
                                                "GEOGRAFIA", "HISTORIA", "ARTE Y CINE",
                                                "HISTORIA DE ESPAÑA", "SIGLO XX: GUERRAS"}));
}

TEST(BankSource, RepeatsEmptyAndOversizedBanks) {
    const SourceBank repeats =
        parseBankSource("0|¿QUE ES?|ALGO\n0|¿OTRA?|SI\n1|¿QUE ES?|OTRA COSA\n0|¿qué es?|ALGO\n");
    EXPECT_EQ(problemsText(repeats),
              "3: question repeats line 1: \"¿QUE ES?\"\n"
              "4: question repeats line 1: \"¿QUE ES?\"\n");

    EXPECT_EQ(problemsText(parseBankSource("# SOLO COMENTARIOS\n\n")),
              "0: has no questions: write one a line, as FLAG|QUESTION|ANSWER\n");
    std::string big;
    for (int n = 1; n <= 1501; ++n) {
        big += "0|PREGUNTA " + std::to_string(n) + "?|R\n";
    }
    EXPECT_EQ(problemsText(parseBankSource(big)),
              "0: 1501 questions, more than the 1500 a bank can hold: build part of them with "
              "--topic\n");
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
        {{'0', "bien?", "si"}, {}},  // a to z are shown and judged in capitals
        {{'A', "BIEN?", "SI"}, {"flag \"A\" is not a digit 0-9"}},
        {{'\x1B', "BIEN?", "SI"}, {"flag \"\\x1B\" is not a digit 0-9"}},
        {{'0', "", "SI"}, {"the question is empty"}},
        {{'0', "BIEN?", ""}, {"the answer is empty"}},
        {{'0', std::string("A\0B?", 4), "SI"},
         {"question has a control character (\\x00): remove it"}},
        {{'0', "A\x7F?", "SI"}, {"question has a control character (\\x7F): remove it"}},
        {{'0', "A\xFF?", "SI"}, {"question has a no-break space: write a plain blank"}},
        {{'0', "A|B?", "SI"},
         {"question has \"|\", which the bank's text form uses between fields: write \"/\" or "
          "leave it out"}},
        {{'0', cp437("¿CUáL?"), "SI"},
         {"question has \"á\", which the game shows as a small letter: write A"}},
        {{'0', "BIEN?", "S.I.-"},
         {"answer has \".\", which an answer may not hold: leave it out",
          "answer has \"-\", which an answer may not hold: write a blank instead"}},
        {{'0', "BIEN?", cp437("LIMóN")},
         {"answer has \"ó\", which an answer may not hold: write O"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(questionProblems(c.question), c.problems) << cp437ToUtf8(c.question.question);
    }
}

// A dump never writes a control byte, nor a "|" that would split the line.
TEST(BankRecords, SourceLinesEscapeWhatALineCannotHold) {
    struct Case {
        BankQuestion question;
        std::string line;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {{'0', "A?", "C"}, "0|A?|C\n", std::nullopt},
        {{'0', "A|B?", "C"},
         "0|A\\x7CB?|C\n",
         "has a character a source line cannot hold, written as \\x7C"},
        {{'0', "A?", std::string("C\0", 2)},
         "0|A?|C\\x00\n",
         "has a character a source line cannot hold, written as \\x00"},
        {{'0', "A\x1B[2J\n?", "C"},
         "0|A\\x1B[2J\\x0A?|C\n",
         "has a character a source line cannot hold, written as \\x1B"},
        {{'\x07', "A?", "C\r"}, "\\x07|A?|C\\x0D\n", "flag \"\\x07\" is not a digit 0-9"},
        {{'0', "A\xFF?", "C"},
         "0|A\\xFF?|C\n",
         "has a character a source line cannot hold, written as \\xFF"},
    };
    for (const Case& c : cases) {
        const std::string line = sourceLine(c.question);
        EXPECT_EQ(line, c.line);
        for (char byte : line.substr(0, line.size() - 1)) {
            EXPECT_GE(static_cast<unsigned char>(byte), 32u) << c.line;
        }
        EXPECT_EQ(sourceLineProblem(c.question), c.problem) << c.line;
    }
}

TEST(BankText, MessagesShowUndecodableBytesAsEscapes) {
    EXPECT_EQ(shownUtf8("ñu\x1B[31m\xE1\xFF\u0085ok"), "ñu\\x1B[31m\\xE1\\xFF\\u0085ok");
    EXPECT_EQ(shownCp437(cp437("AÑ") + "\x07\x7F\xFF"), "AÑ\\x07\\x7F\\xFF");
}

}  // namespace
}  // namespace qr
