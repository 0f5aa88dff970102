#include <gtest/gtest.h>

#include "questions/tool/fairness.h"
#include "screen/charset/cp437.h"

namespace qr {
namespace {

struct Case {
    std::string question;
    std::string answer;
    std::vector<std::string> others;
    std::vector<std::string> warnings;  // what each warning says
    std::vector<std::string> nearMisses = {};
};

std::vector<std::string> warningsOf(const Case& c) {
    std::vector<std::string> out;
    for (const FairnessWarning& w :
         fairnessWarnings({'0', cp437(c.question), cp437(c.answer)}, c.others, c.nearMisses)) {
        out.push_back(w.message);
    }
    return out;
}

TEST(BankFairness, FiguresAndNumbersInQuestions) {
    const std::string unsaid =
        " is in figures, but the question does not say \"(EN CIFRAS)\": end it so, or a player "
        "who writes the number in words scores nothing";
    const Case cases[] = {
        {"¿EN QUE AÑO LLEGO COLON A AMERICA?", "1492", {}, {"the answer 1492" + unsaid}},
        {"¿EN QUE AÑO LLEGO COLON A AMERICA? (EN CIFRAS)", "1492", {}, {}},
        {"¿QUE MISION LLEVO AL HOMBRE A LA LUNA?",
         "APOLO 11",
         {},
         {"the answer APOLO 11" + unsaid}},
        {"¿CUANTO ES 1.234 MAS 5.678? (EN CIFRAS)",
         "6912",
         {},
         {"the question writes 1.234 with a thousands dot: write 1234, as the players type "
          "numbers"}},
        {"¿CUANTOS METROS SON 12.000.000 DE MILIMETROS? (EN CIFRAS)",
         "12000",
         {},
         {"the question writes 12.000.000 with a thousands dot: write 12000000, as the players "
          "type numbers"}},
        // Decimals, dates and numbers without dots are not thousands.
        {"¿QUE ES 3.14, 1,500, 10.5 O 12.05.1990? ¿Y 1234?", "NADA", {}, {}},
        {"¿CUANTO ES 1.2345?", "NADA", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(warningsOf(c), c.warnings) << c.question;
    }
}

TEST(BankFairness, ArticlesAndOtherAnswersJudgedAsTheGameJudges) {
    const Case cases[] = {
        {"¿QUE CORDILLERA CRUZA CHILE?",
         "LOS ANDES",
         {},
         {"the answer LOS ANDES begins with the article LOS: a player who types ANDES scores "
          "nothing; put the article in the question, unless it belongs to the name (EL GRECO)"}},
        {"¿QUE PINTOR NACIO EN CRETA?",
         "EL GRECO",
         {},
         {"the answer EL GRECO begins with the "
          "article EL: a player who types GRECO "
          "scores nothing; put the article in the "
          "question, unless it belongs to the "
          "name (EL GRECO)"}},
        {"¿QUE ANIMAL TIENE TROMPA?", "ELEFANTE", {}, {}},  // EL, but not a word of its own
        // The name without its article, given as an other answer, scores in full.
        {"¿QUE CORDILLERA CRUZA CHILE?", "LOS ANDES", {"ANDES"}, {}},
        // Other answers score in full whatever the stored one is; only a repeat is told.
        {"¿CON QUE RESPIRAN LOS PECES?", "BRANQUIAS", {"AGALLAS"}, {}},
        {"¿CUANTOS LADOS TIENE UN HEXAGONO? (EN CIFRAS)", "6", {"SEIS"}, {}},
        {"¿CAPITAL DE FRANCIA?",
         "PARIS",
         {"PARIS"},
         {"the other answer PARIS repeats the answer: leave it out"}},
        {"¿QUIEN ESCRIBIO \"LUCES DE BOHEMIA\"?",
         "VALLE INCLAN",
         {"VALLE-INCLAN", "DEL VALLE INCLAN", "VALLE-INCLAN"},
         {"the other answer VALLE-INCLAN repeats an earlier other answer: leave it out"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(warningsOf(c), c.warnings) << c.question;
    }
}

// A near miss is written to score half: the judging over every accepted form
// must say close.
TEST(BankFairness, NearMissesMustScoreHalf) {
    const std::string question = "¿QUIEN COMPUSO \"EL LAGO DE LOS CISNES\"?";
    const Case cases[] = {
        {question, "CHAIKOVSKI", {"TCHAIKOVSKY"}, {}, {"CHAICOVSKI", "TCHAICOVSKY"}},
        {question,
         "CHAIKOVSKI",
         {"TCHAIKOVSKY"},
         {"the near miss TCHAIKOVSKY scores in full, as an other answer: leave it out",
          "the near miss CHAIKOVSKI scores in full, as the answer: leave it out"},
         {"TCHAIKOVSKY", "CHAIKOVSKI"}},
        {question,
         "CHAIKOVSKI",
         {"TCHAIKOVSKY"},
         {"the near miss CHAIKO scores nothing: leave it out, or make it an other right answer "
          "if it is just as right"},
         {"CHAIKO"}},
        // A four-letter answer forgives an added letter only.
        {"¿QUE ANIMAL EMBISTE EN LA PLAZA?",
         "TORO",
         {},
         {"the near miss TOXO scores nothing: leave it out, or make it an other right answer if "
          "it is just as right"},
         {"TOROS", "TOXO"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(warningsOf(c), c.warnings) << c.answer;
    }
}
}  // namespace
}  // namespace qr
