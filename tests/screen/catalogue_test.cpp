#include "screen/catalogue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "screen/charset/cp437.h"

namespace qr {
namespace {

// Every name with the text it must hold, spaces included; the block-letter
// title is art, checked for its form below.
struct NamedText {
    Text name;
    const char* text;
};
constexpr NamedText kNamedTexts[] = {
    {Text::kProductName, "MENTALIZA"},
    {Text::kUpToFourPlayers, "PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS."},
    {Text::kAndThen, "Y LUEGO"},
    {Text::kTypePlayerCount, "TIPEE EL NUMERO DE JUGADORES O EQUIPOS (1 A 4)"},
    {Text::kPlayerCountLabel, "NUMERO DE JUGADORES"},
    {Text::kPlayers, "JUGADORES"},
    {Text::kConfirmQuestion, "SI ES CORRECTO PULSE S, SI NO, N"},
    {Text::kTypeName, "POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR"},
    {Text::kUpToTenLetters, "(HASTA 10 LETRAS)"},
    {Text::kPressReturn, "PRESIONE RETURN"},
    {Text::kCorrectWithBackspace, "PARA CORREGIR USE LA TECLA <-"},
    {Text::kNameLabel, "NOMBRE DEL JUGADOR"},
    {Text::kTimeLimits, "EL TIEMPO MAXIMO PARA RESPONDER PUEDE SER DE 20,40 O 60 SEGUNDOS."},
    {Text::kWorkLine, "ESCRIBA EL TIEMPO ELEGIDO "},
    {Text::kTimeLabel, "EL TIEMPO ELEGIDO ES DE"},
    {Text::kQuestionCounts, "EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O 25"},
    {Text::kTypeQuestionCount, "ESCRIBA EL NUMERO DE PREGUNTAS ELEGIDO"},
    {Text::kQuestionCountLabel, "EL NUMERO DE PREGUNTAS ES"},
    {Text::kOneMoreQuestion, "AH, UNA PREGUNTA MAS:"},
    {Text::kThenPressReturn, "LUEGO PULSE RETURN"},
    {Text::kDidYouEnjoyIt, "SE DIVIRTIERON? APRENDIERON? (S-N)"},
    {Text::kSorry, "LO SIENTO!"},
    {Text::kPity, "QUE LASTIMA!"},
    {Text::kNearly, "POR POCO!"},
    {Text::kNotAcceptable, "RESPUESTA NO COMPUTABLE!"},
    {Text::kPleaseWait, "ESPERE UN MOMENTO,POR FAVOR "},
    {Text::kLoadingQuestions, "ESTOY CARGANDO LAS PREGUNTAS"},
    {Text::kChoosingMore, "TENGO QUE ELEGIR MAS PREGUNTAS"},
    {Text::kTakeABreak, "PUEDEN APROVECHAR ESTE MOMENTO PARA TOMAR"},
    {Text::kADrink, "UNA COPA"},
    {Text::kACoffee, "UN CAFE"},
    {Text::kASoftDrink, "UNA GASEOSA"},
    {Text::kNoEnd, "NO TIENE 'THE END' NI FIN."},
    {Text::kOtherVersions, "PORQUE ESTA U OTRAS VERSIONES"},
    {Text::kAreWaiting, "LOS ESTARAN ESPERANDO."},
    {Text::kDash1, "-"},
    {Text::kDash2, "-"},
    {Text::kDash3, "-"},
    {Text::kNotice1, " MENTALIZA ES UN JUEGO DE PREGUNTAS LIBRE."},
    {Text::kNotice2, " (C) 2026, QUIZROOM."},
    {Text::kNotice3, " HECHO PARA JUGAR EN FAMILIA Y CON AMIGOS."},
    {Text::kVeryGood, "MUY BIEN!"},
    {Text::kExcellent, "EXCELENTE!"},
    {Text::kBravo, "BRAVO!"},
    {Text::kResultsChoice, "F1 - TABLA DE RESULTADOS"},
    {Text::kAnotherGame, "OTRA MENTALIZA:"},
    {Text::kSameChoice, "F3 - MISMOS PARTICIPANTES"},
    {Text::kOthersChoice, "F5 - OTROS PARTICIPANTES"},
    {Text::kEndChoice, "F7 - TERMINAR"},
    {Text::kSpacedName1, "MM EE NN TT AA LL II ZZ AA"},
    {Text::kSpacedName2, "MM EE NN TT AA LL II ZZ AA"},
    {Text::kCompanyForm, "Sociedad Anonima"},
    {Text::kPresents, "P R E S E N T A"},
    {Text::kThankYou, "GRACIAS, POR HABER COMPARTIDO CONMIGO UN MOMENTO ENCANTADOR."},
};

TEST(Catalogue, EachNameHoldsItsText) {
    const TextCatalogue& texts = storedTexts();
    ASSERT_EQ(std::size(kNamedTexts), kCatalogueSize - kTitleRows.size());
    for (std::size_t i = 0; i < std::size(kNamedTexts); ++i) {
        const NamedText& c = kNamedTexts[i];
        EXPECT_EQ(TextCatalogue::slot(c.name), i) << "the table's row " << i << " is out of order";
        EXPECT_EQ(cp437ToUtf8(texts[c.name]), c.text) << "slot " << TextCatalogue::slot(c.name);
    }
}

TEST(Catalogue, LengthsOfTheTextsThatScreensLayOut) {
    const TextCatalogue& texts = storedTexts();
    struct Case {
        Text name;
        std::size_t length;
    };
    for (Case c : {
             Case{Text::kProductName, 9},
             Case{Text::kUpToFourPlayers, 46},
             Case{Text::kTypePlayerCount, 46},
             Case{Text::kConfirmQuestion, 32},
             Case{Text::kCorrectWithBackspace, 29},
             Case{Text::kTimeLimits, 65},
             Case{Text::kWorkLine, 26},
             Case{Text::kQuestionCounts, 64},
             Case{Text::kDidYouEnjoyIt, 34},
             Case{Text::kNotAcceptable, 24},
             Case{Text::kPleaseWait, 28},
             Case{Text::kNotice1, 42},
             Case{Text::kNotice2, 20},
             Case{Text::kNotice3, 42},
             Case{Text::kResultsChoice, 24},
             Case{Text::kCompanyForm, 16},
             Case{Text::kPresents, 15},
             Case{Text::kThankYou, 60},
             Case{Text::kTitleRow1, 55},
             Case{Text::kTitleRow2, 55},
             Case{Text::kTitleRow3, 55},
             Case{Text::kTitleRow4, 55},
         }) {
        EXPECT_EQ(texts[c.name].size(), c.length) << TextCatalogue::slot(c.name);
    }
}

TEST(Catalogue, NoticeLinesStartWithABlankAndTitleUsesOnlyBlocks) {
    const TextCatalogue& texts = storedTexts();
    for (Text line : kNoticeLines) {
        EXPECT_EQ(texts[line][0], ' ');
        EXPECT_NE(texts[line][1], ' ');
    }
    EXPECT_EQ(texts[Text::kTitleRow1].back(), ' ');
    for (Text row : kTitleRows) {
        for (char c : texts[row]) {
            const auto code = static_cast<unsigned char>(c);
            EXPECT_TRUE(code == ' ' || code == 219 || code == 220 || code == 223 || code == 222)
                << TextCatalogue::slot(row) << ": " << int(code);
        }
    }
}

TEST(Catalogue, TextsAreCapitalsWithoutAccentsButForTheCompanyForm) {
    const TextCatalogue& texts = storedTexts();
    for (int i = 0; i < static_cast<int>(Text::kTitleRow1); ++i) {
        const auto name = static_cast<Text>(i);
        for (char c : texts[name]) {
            const auto code = static_cast<unsigned char>(c);
            EXPECT_LT(code, 128) << i;
            if (name != Text::kCompanyForm) {
                EXPECT_FALSE(code >= 'a' && code <= 'z') << i;
            }
        }
    }
}

}  // namespace
}  // namespace qr
