// Questions the game would not show whole: the tool measures them with the
// wrapping rule the turn draws with, and refuses what the screen would lose.
#include <gtest/gtest.h>

#include "layout/layout.h"
#include "questions/format/source.h"
#include "questions/format/text.h"
#include "screen/charset/cp437.h"
#include "support/bank_files.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

// The letters and signs of a text, without the blanks between: UTF-8, as
// the test console gives its rows.
std::string inkOf(std::string_view text) {
    std::string ink;
    for (char c : text) {
        if (c != ' ') {
            ink += c;
        }
    }
    return ink;
}

// What the turn leaves of a question on rows 13, 15, 17 and 19.
std::string shownByTheGame(const std::string& question) {
    testing::TestGame t;
    setWorkLine(t.game, question);
    showWrapped(t.game, 13, 9, Text::kWorkLine);
    std::string rows;
    for (int row : {13, 15, 17, 19}) {
        rows += t.console.text(row, 9, 64);
    }
    return inkOf(rows);
}

std::string word(char letter, int length) {
    return std::string(static_cast<std::size_t>(length), letter);
}

TEST(QuestionArea, WhatTheScreenWouldLoseIsRefusedAndNothingElse) {
    const std::string longWord =
        "question has a word of 69 characters "
        "(\"¿SUPERCALIFRAGILISTICOESPIALIDOSOSUPERCALIFRAGILISTICOESPIALIDOSOXYZ?\"), longer "
        "than the 64 of a row of the game screen: split it with a blank or shorten it";
    auto endsWith = [](const std::string& w) {
        return "question ends with a word of 64 characters (\"" + w +
               "\"), which the game screen shows whole only when it is shorter than its rows of "
               "64: shorten it or split it with a blank";
    };
    struct Case {
        const char* what;
        std::string question;  // UTF-8
        std::string problem;   // empty: shown whole
    };
    const Case cases[] = {
        {"the reproducer: one word of 69",
         "¿SUPERCALIFRAGILISTICOESPIALIDOSOSUPERCALIFRAGILISTICOESPIALIDOSOXYZ?", longWord},
        {"a word of 65 between others", "¿ES " + word('P', 65) + " ESO?",
         "question has a word of 65 characters (\"" + word('P', 65) +
             "\"), longer than the 64 of a row of the game screen: split it with a blank or "
             "shorten it"},
        {"a word of 64, then a blank", word('P', 64) + " ¿ES?", ""},
        {"a word of 64 after another", "A " + word('X', 64), endsWith(word('X', 64))},
        {"64 characters and no blank", word('Y', 64), endsWith(word('Y', 64))},
        {"a word of 63 alone, shown whole", word('Z', 63), ""},
        {"65 characters on two rows",
         "EL TIEMPO MAXIMO PARA RESPONDER PUEDE SER DE 20,40 O 60 SEGUNDOS.", ""},
        {"80 characters of short words",
         "¿QUE RIO PASA POR ZARAGOZA, LOGROÑO Y TORTOSA ANTES DE LLEGAR AL MEDITERRANEO?", ""},
        {"a word of 33 and one of 46", word('A', 33) + " " + word('B', 46), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string question = cp437(c.question);
        ASSERT_LE(question.size(), kQuestionTextSize);
        // The tool's verdict is the screen's.
        EXPECT_EQ(questionAreaProblem(question), c.problem);
        EXPECT_EQ(shownByTheGame(question) == inkOf(c.question), c.problem.empty());
        // check and build refuse it in a source; check refuses it in a stored bank.
        const std::vector<std::string> expected =
            c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem};
        EXPECT_EQ(questionProblems({'0', question, "SI"}), expected);
        const SourceBank bank = parseBankSource("0|" + c.question + "|SI\n");
        EXPECT_EQ(problemsText(bank), c.problem.empty() ? "" : "1: " + c.problem + "\n");
    }
}

// No question of 80 characters needs more than the four rows, but the
// measure holds for any length.
TEST(QuestionArea, TextBeyondTheFourRowsIsRefused) {
    std::string long_;
    while (long_.size() < 300) {
        long_ += "PALABRA ";
    }
    long_ += "FIN?";
    EXPECT_EQ(questionAreaProblem(long_),
              "question does not fit the 4 rows the game screen shows a question on: shorten it");
    EXPECT_NE(shownByTheGame(long_), inkOf(long_));
    EXPECT_EQ(questionAreaProblem(long_.substr(0, 200)), "");
    EXPECT_EQ(shownByTheGame(long_.substr(0, 200)), inkOf(long_.substr(0, 200)));
}

}  // namespace
}  // namespace qr
