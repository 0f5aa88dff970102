#include "screen/catalogue.h"

#include "screen/charset/cp437.h"

namespace qr {

namespace {

// Written in UTF-8 for reading; stored as code page 437.
constexpr std::array<const char*, kCatalogueSize> kTexts = {
    "MENTALIZA",
    "PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.",
    "Y LUEGO",
    "TIPEE EL NUMERO DE JUGADORES O EQUIPOS (1 A 4)",
    "NUMERO DE JUGADORES",
    "JUGADORES",
    "SI ES CORRECTO PULSE S, SI NO, N",
    "POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR",
    "(HASTA 10 LETRAS)",
    "PRESIONE RETURN",
    "PARA CORREGIR USE LA TECLA <-",
    "NOMBRE DEL JUGADOR",
    "EL TIEMPO MAXIMO PARA RESPONDER PUEDE SER DE 20,40 O 60 SEGUNDOS.",
    "ESCRIBA EL TIEMPO ELEGIDO ",
    "EL TIEMPO ELEGIDO ES DE",
    "EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O 25",
    "ESCRIBA EL NUMERO DE PREGUNTAS ELEGIDO",
    "EL NUMERO DE PREGUNTAS ES",
    "AH, UNA PREGUNTA MAS:",
    "LUEGO PULSE RETURN",
    "SE DIVIRTIERON? APRENDIERON? (S-N)",
    "LO SIENTO!",
    "QUE LASTIMA!",
    "POR POCO!",
    "RESPUESTA NO COMPUTABLE!",
    "ESPERE UN MOMENTO,POR FAVOR ",
    "ESTOY CARGANDO LAS PREGUNTAS",
    "TENGO QUE ELEGIR MAS PREGUNTAS",
    "PUEDEN APROVECHAR ESTE MOMENTO PARA TOMAR",
    "UNA COPA",
    "UN CAFE",
    "UNA GASEOSA",
    "NO TIENE 'THE END' NI FIN.",
    "PORQUE ESTA U OTRAS VERSIONES",
    "LOS ESTARAN ESPERANDO.",
    "-",
    "-",
    "-",
    // The rights notice: three sentences of 42, 20 and 42 characters that the
    // title screen's ticker joins and scrolls.
    " MENTALIZA ES UN JUEGO DE PREGUNTAS LIBRE.",
    " (C) 2026, QUIZROOM.",
    " HECHO PARA JUGAR EN FAMILIA Y CON AMIGOS.",
    "MUY BIEN!",
    "EXCELENTE!",
    "BRAVO!",
    "F1 - TABLA DE RESULTADOS",
    "OTRA MENTALIZA:",
    "F3 - MISMOS PARTICIPANTES",
    "F5 - OTROS PARTICIPANTES",
    "F7 - TERMINAR",
    "MM EE NN TT AA LL II ZZ AA",
    "MM EE NN TT AA LL II ZZ AA",
    "Sociedad Anonima",
    "P R E S E N T A",
    "GRACIAS, POR HABER COMPARTIDO CONMIGO UN MOMENTO ENCANTADOR.",
    // The product name in block letters, four rows of 55 columns.
    "█▄ ▄█  █▀▀▀  █▄  █  ▀▀█▀▀   ▄▀▄  █    ▀█▀  ▀▀▀▀█   ▄▀▄ ",
    "█ ▀ █  █▄▄   █ █ █    █    █   █ █     █     ▄▀   █   █",
    "█   █  █     █  ▀█    █    █▀▀▀█ █     █   ▄▀     █▀▀▀█",
    "█   █  █▄▄▄  █   █    █    █   █ █▄▄▄ ▄█▄  █▄▄▄▄  █   █",
};

// Every text in its place: a text missing or one too many fails here.
static_assert(kTexts.back() != nullptr, "a text for every name");

}  // namespace

const TextCatalogue& storedTexts() {
    static const TextCatalogue texts = [] {
        TextCatalogue out;
        for (std::size_t i = 0; i < kTexts.size(); ++i) {
            out.texts[i] = utf8ToCp437(kTexts[i]);
        }
        return out;
    }();
    return texts;
}

}  // namespace qr
