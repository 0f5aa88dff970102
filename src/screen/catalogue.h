#pragma once
// The game's fixed texts, 58 of them, by name. The work line is the slot
// through which any screen shows a text of its own.

#include <array>
#include <cstddef>
#include <string>

namespace qr {

constexpr int kCatalogueSize = 58;

// The texts in their stored order. Some are shown by no screen and keep
// their place all the same.
enum class Text : int {
    kProductName,           // "MENTALIZA"
    kUpToFourPlayers,       // "PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS."
    kAndThen,               // not shown
    kTypePlayerCount,       // "TIPEE EL NUMERO DE JUGADORES O EQUIPOS (1 A 4)"
    kPlayerCountLabel,      // "NUMERO DE JUGADORES"
    kPlayers,               // not shown
    kConfirmQuestion,       // "SI ES CORRECTO PULSE S, SI NO, N"
    kTypeName,              // "POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR"
    kUpToTenLetters,        // "(HASTA 10 LETRAS)"
    kPressReturn,           // not shown
    kCorrectWithBackspace,  // "PARA CORREGIR USE LA TECLA <-"
    kNameLabel,             // "NOMBRE DEL JUGADOR"
    kTimeLimits,            // "EL TIEMPO MAXIMO PARA RESPONDER ..."
    kWorkLine,              // stored as "ESCRIBA EL TIEMPO ELEGIDO ", lost at its first use
    kTimeLabel,             // "EL TIEMPO ELEGIDO ES DE"
    kQuestionCounts,        // "EL NUMERO DE PREGUNTAS PARA CADA JUGADOR ..."
    kTypeQuestionCount,     // "ESCRIBA EL NUMERO DE PREGUNTAS ELEGIDO"
    kQuestionCountLabel,    // "EL NUMERO DE PREGUNTAS ES"
    kOneMoreQuestion,       // "AH, UNA PREGUNTA MAS:"
    kThenPressReturn,       // "LUEGO PULSE RETURN"
    kDidYouEnjoyIt,         // "SE DIVIRTIERON? APRENDIERON? (S-N)"
    kSorry,                 // "LO SIENTO!": nothing was typed
    kPity,                  // "QUE LASTIMA!": a wrong answer
    kNearly,                // "POR POCO!": a close one
    kNotAcceptable,         // "RESPUESTA NO COMPUTABLE!"
    kPleaseWait,            // "ESPERE UN MOMENTO,POR FAVOR "
    kLoadingQuestions,      // "ESTOY CARGANDO LAS PREGUNTAS"
    kChoosingMore,          // not shown
    kTakeABreak,            // not shown
    kADrink,                // not shown
    kACoffee,               // not shown
    kASoftDrink,            // not shown
    kNoEnd,                 // "NO TIENE 'THE END' NI FIN."
    kOtherVersions,         // "PORQUE ESTA U OTRAS VERSIONES"
    kAreWaiting,            // "LOS ESTARAN ESPERANDO."
    kDash1,                 // not shown
    kDash2,                 // not shown
    kDash3,                 // not shown
    kNotice1,               // the rights notice, in three lines
    kNotice2,
    kNotice3,
    kVeryGood,  // "MUY BIEN!", and the two praises after it
    kExcellent,
    kBravo,
    kResultsChoice,  // "F1 - TABLA DE RESULTADOS"
    kAnotherGame,    // "OTRA MENTALIZA:"
    kSameChoice,     // "F3 - MISMOS PARTICIPANTES"
    kOthersChoice,   // "F5 - OTROS PARTICIPANTES"
    kEndChoice,      // "F7 - TERMINAR"
    kSpacedName1,    // not shown
    kSpacedName2,    // not shown
    kCompanyForm,    // "Sociedad Anonima"
    kPresents,       // "P R E S E N T A"
    kThankYou,       // "GRACIAS, POR HABER COMPARTIDO ..."
    kTitleRow1,      // the product name in block letters, four rows
    kTitleRow2,
    kTitleRow3,
    kTitleRow4,
    kCount
};
static_assert(static_cast<int>(Text::kCount) == kCatalogueSize, "one name for every text");

// Texts that are shown as one piece, in order.
inline constexpr std::array<Text, 3> kNoticeLines = {Text::kNotice1, Text::kNotice2,
                                                     Text::kNotice3};
inline constexpr std::array<Text, 4> kTitleRows = {Text::kTitleRow1, Text::kTitleRow2,
                                                   Text::kTitleRow3, Text::kTitleRow4};

struct TextCatalogue {
    std::array<std::string, kCatalogueSize> texts;

    const std::string& operator[](Text name) const { return texts[slot(name)]; }
    std::string& workLine() { return texts[slot(Text::kWorkLine)]; }

    static std::size_t slot(Text name) { return static_cast<std::size_t>(name); }
};

// The stored texts (code page 437): what every slot holds after loading.
const TextCatalogue& storedTexts();

}  // namespace qr
