// Sources as spreadsheets and editors really save them: Windows-1252, old
// Mac line ends, Spanish headers in any case, topics in rows and columns.
#include <gtest/gtest.h>

#include "questions/format/source.h"
#include "questions/format/spreadsheet.h"
#include "screen/charset/cp437.h"
#include "support/bank_files.h"

namespace qr {
namespace {

constexpr const char* kNote =
    "read as Windows-1252, as spreadsheets save CSV on Windows; if a letter comes out wrong, save "
    "the file as UTF-8";
constexpr const char* kUnicodeText =
    "read as a spreadsheet's columns between tabs, as Excel saves \"Unicode text\"";

// The UTF-8 text in UTF-16, little- or big-endian, as Windows saves it.
std::string utf16(std::string_view utf8, bool little = true) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Char c = readUtf8(utf8.substr(at));
        at += c.length;
        std::u16string units;
        if (c.character >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c.character - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c.character - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c.character);
        }
        for (char16_t unit : units) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            out += little ? std::string{low, high} : std::string{high, low};
        }
    }
    return out;
}

// Each question as "LINE [TOPIC] FLAG|QUESTION|ANSWER|OTHER...|~NEAR...", in UTF-8.
std::vector<std::string> questionsText(const SourceBank& bank) {
    std::vector<std::string> out;
    for (const SourceQuestion& q : bank.questions) {
        std::string line = std::to_string(q.line) + " [" + q.topic + "] " + q.question.flag + "|" +
                           cp437ToUtf8(q.question.question) + "|" + cp437ToUtf8(q.question.answer);
        for (const std::string& other : q.others) {
            line += "|" + cp437ToUtf8(other);
        }
        for (const std::string& nearMiss : q.nearMisses) {
            line += "|~" + cp437ToUtf8(nearMiss);
        }
        out.push_back(line);
    }
    return out;
}

TEST(SourceForms, AsSpreadsheetsAndEditorsSaveThem) {
    struct Case {
        const char* what;
        SourceForm form;
        std::string bytes;
        std::vector<std::string> questions;
        std::string problems;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"Windows-1252 CSV, as Excel saves it: ¿ BF, ú FA, é E9, ñ F1, CR LF",
         SourceForm::csv,
         "Pregunta;Respuesta;Otra respuesta\r\n"
         "\xBF"
         "Capital de Per\xFA?;Lima;\r\n"
         "\xBFQu\xE9 r\xEDo pasa por Logro\xF1o?;Ebro;El Ebro\r\n",
         {"2 [] 0|¿CAPITAL DE PERU?|LIMA", "3 [] 0|¿QUE RIO PASA POR LOGROÑO?|EBRO|EL EBRO"},
         "",
         {kNote}},
        {"Windows-1252, not Latin-1: 80 is the euro sign, 93 and 94 quotes",
         SourceForm::csv,
         "0;\x93\xBFPrecio en \x80?\x94;DIEZ\n",
         // What cannot be shown is told and left out.
         {"1 [] 0|¿PRECIO EN ?|DIEZ"},
         "1: question has \"“\", which the game cannot show: write \"\n"
         "1: question has \"€\", which the game cannot show: write EUROS\n"
         "1: question has \"”\", which the game cannot show: write \"\n",
         {kNote}},
        {"the five bytes that stand for nothing in Windows-1252, each at its line",
         SourceForm::text,
         "0|\xBFUNO?|SI\n0|\xBF"
         "DOS\x81?|SI\n0|TRES\x8D\x8F?|SI\n0|\xBF"
         "CUATRO?\x90|SI\n0|CINCO?\x9D|SI\n",
         {"1 [] 0|¿UNO?|SI", "2 [] 0|¿DOS?|SI", "3 [] 0|TRES?|SI", "4 [] 0|¿CUATRO?|SI",
          "5 [] 0|CINCO?|SI"},
         "2: has the byte \\x81, which stands for no character in Windows-1252: remove it, or "
         "save the file as UTF-8\n"
         "3: has the byte \\x8D, which stands for no character in Windows-1252: remove it, or "
         "save the file as UTF-8\n"
         "4: has the byte \\x90, which stands for no character in Windows-1252: remove it, or "
         "save the file as UTF-8\n"
         "5: has the byte \\x9D, which stands for no character in Windows-1252: remove it, or "
         "save the file as UTF-8\n",
         {kNote}},
        {"topic rows in any case and with accents",
         SourceForm::csv,
         "# Historia;;\n"
         "0;¿Primer emperador romano?;Augusto\n"
         "# Geografía;;\n"
         "0;¿Capital de Perú?;Lima\n"
         "# Capitales de Europa y de América;;\n"  // a sentence, not a name: a comment
         "0;¿Capital de Chile?;Santiago\n",
         {"2 [HISTORIA] 0|¿PRIMER EMPERADOR ROMANO?|AUGUSTO",
          "4 [GEOGRAFIA] 0|¿CAPITAL DE PERU?|LIMA", "6 [GEOGRAFIA] 0|¿CAPITAL DE CHILE?|SANTIAGO"},
         "",
         {}},
        {"a TEMA column, a blank cell taking the topic above, as a teacher fills a sheet",
         SourceForm::csv,
         "# CIENCIA\n"
         "Tema,Pregunta,Respuesta\n"
         ",¿Con qué respiran los peces?,Branquias\n"
         "Historia,¿Primer emperador romano?,Augusto\n"
         ",¿Año de la toma de la Bastilla? (en cifras),1789\n"
         "geografía,¿Capital de Perú?,Lima\n"
         ",¿Capital de Chile?,Santiago\n"
         "  HISTORIA ,¿Año del descubrimiento de América? (en cifras),1492\n"
         "# MUSICA,,\n"
         ",¿Compositor de El lago de los cisnes?,Chaikovski\n",
         {"3 [CIENCIA] 0|¿CON QUE RESPIRAN LOS PECES?|BRANQUIAS",
          "4 [HISTORIA] 0|¿PRIMER EMPERADOR ROMANO?|AUGUSTO",
          "5 [HISTORIA] 0|¿AÑO DE LA TOMA DE LA BASTILLA? (EN CIFRAS)|1789",
          "6 [GEOGRAFIA] 0|¿CAPITAL DE PERU?|LIMA", "7 [GEOGRAFIA] 0|¿CAPITAL DE CHILE?|SANTIAGO",
          "8 [HISTORIA] 0|¿AÑO DEL DESCUBRIMIENTO DE AMERICA? (EN CIFRAS)|1492",
          "10 [MUSICA] 0|¿COMPOSITOR DE EL LAGO DE LOS CISNES?|CHAIKOVSKI"},
         "",
         {}},
        {"Spanish headers without case or accents",
         SourceForm::tsv,
         "Gráfico\tpregunta\tRESPUESTA\tOtras\tOtra  Respuesta\tCasi\tTEMA\n"
         "1\tDibuje un cuadrado: ¿cuántos lados? (en cifras)\t4\tCUATRO\t\t\tMatemáticas\n",
         {"2 [MATEMATICAS] 1|DIBUJE UN CUADRADO: ¿CUANTOS LADOS? (EN CIFRAS)|4|CUATRO"},
         "",
         {}},
        {"English headers in another order",
         SourceForm::csv,
         "topic,close,other,answer,question,flag\n"
         "Música,Chaikoski,Tchaikovsky,Chaikovski,¿Compositor de El lago de los cisnes?,0\n",
         {"2 [MUSICA] 0|¿COMPOSITOR DE EL LAGO DE LOS CISNES?|CHAIKOVSKI|TCHAIKOVSKY|~CHAIKOSKI"},
         "",
         {}},
        {"GRAFICO without its accent, and OTRA",
         SourceForm::csv,
         "grafico,pregunta,respuesta,otra\n0,¿Río de Sevilla?,Guadalquivir,El Guadalquivir\n",
         {"2 [] 0|¿RIO DE SEVILLA?|GUADALQUIVIR|EL GUADALQUIVIR"},
         "",
         {}},
        {"an empty answer, with and without a header",
         SourceForm::csv,
         "¿Capital de Perú?;\n"
         "¿Capital de Chile?;Santiago\n"
         "¿Capital de Bolivia?;;;\n"
         "¿Sola?\n",
         {"1 [] 0|¿CAPITAL DE PERU?|", "2 [] 0|¿CAPITAL DE CHILE?|SANTIAGO",
          "3 [] 0|¿CAPITAL DE BOLIVIA?|"},
         "1: the answer is empty\n"
         "3: the answer is empty\n"
         "4: has one field only: write the flag, the question and the answer in three columns, "
         "or the question and the answer in two\n",
         {}},
        {"CR line ends, as an old Mac saves them, in a spreadsheet",
         SourceForm::csv,
         "PREGUNTA;RESPUESTA\r¿Capital de Perú?;Lima\r\"¿Capital\rde Chile?\";Santiago\r"
         "¿Capital de Bolivia?;Sucre\r",
         {"2 [] 0|¿CAPITAL DE PERU?|LIMA", "3 [] 0|¿CAPITALDE CHILE?|SANTIAGO",
          "4 [] 0|¿CAPITAL DE BOLIVIA?|SUCRE"},
         "3: question has a line end, which the game cannot show: write a blank\n",
         {}},
        {"CR line ends in the text form, saved as Mac Roman would be refused",
         SourceForm::text,
         "# Historia\r0|¿Primer emperador romano?|Augusto\r\r0|¿Año de la toma de la "
         "Bastilla? (en cifras)|1789\r",
         {"2 [HISTORIA] 0|¿PRIMER EMPERADOR ROMANO?|AUGUSTO",
          "4 [HISTORIA] 0|¿AÑO DE LA TOMA DE LA BASTILLA? (EN CIFRAS)|1789"},
         "",
         {}},
        {"a lone CR before the first LF is no line end for a byte told (found by fuzzing)",
         SourceForm::text,
         "0|\xBFUNO\rDOS\x81?|SI\n",
         {"1 [] 0|¿UNODOS?|SI"},
         "1: question has a line end, which the game cannot show: write a blank\n"
         "1: has the byte \\x81, which stands for no character in Windows-1252: remove it, or "
         "save the file as UTF-8\n",
         {kNote}},
        {"a lone CR inside a line of a file with LF line ends stays a character",
         SourceForm::text,
         "0|¿UNO?|SI\n0|¿DOS\r?|SI\n",
         {"1 [] 0|¿UNO?|SI", "2 [] 0|¿DOS?|SI"},
         "2: question has a line end, which the game cannot show: write a blank\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceBank bank = parseBankSource(c.bytes, c.form);
        EXPECT_EQ(questionsText(bank), c.questions);
        EXPECT_EQ(problemsText(bank), c.problems);
        EXPECT_EQ(bank.notes, c.notes);
    }
}

// Excel's "Unicode text" and Notepad's "Unicode": UTF-16 either way round,
// with a byte order mark or without, read as UTF-8 is.
TEST(SourceForms, Utf16IsReadAsUtf8Is) {
    const std::string text =
        "# Música\r\n0|¿Compositor de «El lago de los cisnes»?|Chaikovski|~Chaicovski\r\n"
        "0|¿Río de Logroño?|Ebro\r\n";
    const std::vector<std::string> fromText = {
        "2 [MUSICA] 0|¿COMPOSITOR DE «EL LAGO DE LOS CISNES»?|CHAIKOVSKI|~CHAICOVSKI",
        "3 [MUSICA] 0|¿RIO DE LOGROÑO?|EBRO"};
    const std::string sheet =
        "Tema\tPregunta\tRespuesta\r\nMúsica\t¿Compositor de «El lago de los "
        "cisnes»?\tChaikovski\r\n\t¿Río de Logroño?\tEbro\r\n";
    const std::vector<std::string> fromSheet = {
        "2 [MUSICA] 0|¿COMPOSITOR DE «EL LAGO DE LOS CISNES»?|CHAIKOVSKI",
        "3 [MUSICA] 0|¿RIO DE LOGROÑO?|EBRO"};
    struct Case {
        const char* what;
        SourceForm form;
        std::string bytes;
        std::vector<std::string> questions;
        std::vector<std::string> notes;
        SourcePlace places;
    };
    const Case cases[] = {
        {"little-endian, with its mark",
         SourceForm::text,
         "\xFF\xFE" + utf16(text),
         fromText,
         {},
         SourcePlace::line},
        {"big-endian, with its mark",
         SourceForm::text,
         "\xFE\xFF" + utf16(text, false),
         fromText,
         {},
         SourcePlace::line},
        {"little-endian, no mark", SourceForm::text, utf16(text), fromText, {}, SourcePlace::line},
        {"big-endian, no mark",
         SourceForm::text,
         utf16(text, false),
         fromText,
         {},
         SourcePlace::line},
        {"old Mac line ends",
         SourceForm::text,
         "\xFF\xFE" + utf16("0|¿A?|B\r0|¿C?|D\r"),
         {"1 [] 0|¿A?|B", "2 [] 0|¿C?|D"},
         {},
         SourcePlace::line},
        {"Excel's Unicode text: a sheet with tabs, saved as .txt",
         SourceForm::text,
         "\xFF\xFE" + utf16(sheet),
         fromSheet,
         {kUnicodeText},
         SourcePlace::row},
        {"the same without its mark",
         SourceForm::text,
         utf16(sheet),
         fromSheet,
         {kUnicodeText},
         SourcePlace::row},
        {"a CSV in UTF-16",
         SourceForm::csv,
         "\xFF\xFE" + utf16("Pregunta;Respuesta\n¿A?;B\n"),
         {"2 [] 0|¿A?|B"},
         {},
         SourcePlace::row},
        {"a character beyond the first 65536, in two units",
         SourceForm::text,
         "\xFF\xFE" + utf16("0|¿A\U0001D11E?|B\n"),
         {"1 [] 0|¿A?|B"},
         {},
         SourcePlace::line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceBank bank = parseBankSource(c.bytes, c.form);
        EXPECT_EQ(questionsText(bank), c.questions);
        if (c.questions.size() == 1 && c.questions[0] == "1 [] 0|¿A?|B") {
            EXPECT_EQ(problemsText(bank),
                      "1: question has \"𝄞\", which the game cannot show: write it with other "
                      "letters or leave it out\n");
        } else {
            EXPECT_EQ(problemsText(bank), "");
        }
        EXPECT_EQ(bank.notes, c.notes);
        EXPECT_EQ(bank.places, c.places);
    }

    // What stands for nothing in UTF-16 is told at its line, and the rest read.
    const std::string lone = std::string("\x00\xD8", 2);  // half of a pair, alone
    const SourceBank broken = parseBankSource("\xFF\xFE" + utf16("0|¿UNO?|SI\n0|¿DOS") + lone +
                                              utf16("?|SI\n0|¿TRES?|SI\n") + "X");
    EXPECT_EQ(questionsText(broken),
              (std::vector<std::string>{"1 [] 0|¿UNO?|SI", "2 [] 0|¿DOS?|SI", "3 [] 0|¿TRES?|SI"}));
    EXPECT_EQ(problemsText(broken),
              "2: has \\x00\\xD8, which stands for no character in UTF-16: remove it, or save "
              "the file as UTF-8\n"
              "4: has \\x58, which stands for no character in UTF-16: remove it, or save the file "
              "as UTF-8\n");
    // With an old Mac's line ends too.
    EXPECT_EQ(problemsText(parseBankSource("\xFF\xFE" + utf16("0|¿UNO?|SI\r0|¿DOS") + lone +
                                           utf16("?|SI\r"))),
              "2: has \\x00\\xD8, which stands for no character in UTF-16: remove it, or save "
              "the file as UTF-8\n");
    // Zeros on both sides are no UTF-16 (a damaged file, UTF-32): read as
    // bytes, each told.
    EXPECT_EQ(decodeSource(std::string(64, '\0') + "0|¿A?|B\n").encoding, SourceEncoding::utf8);
    // Plain text is not taken for UTF-16, nor a text form with tabs in UTF-8.
    EXPECT_EQ(parseBankSource("0|¿A?|B\n").notes, std::vector<std::string>{});
    EXPECT_EQ(
        problemsText(parseBankSource("Pregunta\tRespuesta\n¿A?\tB\n")),
        "1: expected FLAG|QUESTION|ANSWER, found 1 field: separate the flag, the question and "
        "the answer with \"|\"\n"
        "2: expected FLAG|QUESTION|ANSWER, found 1 field: separate the flag, the question and "
        "the answer with \"|\"\n");
}

// The browser reads CSV with a reader of its own and hands over the rows:
// the same columns, checks and messages, and text that is not UTF-8 told.
TEST(SourceForms, RowsReadElsewhereAreCheckedAlike) {
    const std::string csv =
        "Tema;Pregunta;Respuesta\n"
        "Historia;¿Primer emperador romano?;Augusto\n"
        ";¿Capital de Perú?;\n";
    const SourceText decoded = decodeSource(csv);
    const Sheet sheet = readSheet(decoded.utf8, csvSeparator(decoded.utf8));
    const SourceBank viaRows = parseBankSheet(sheet, decoded);
    const SourceBank direct = parseBankSource(csv, SourceForm::csv);
    EXPECT_EQ(questionsText(viaRows), questionsText(direct));
    EXPECT_EQ(problemsText(viaRows), "3: the answer is empty\n");
    EXPECT_EQ(viaRows.topics, std::vector<std::string>{"HISTORIA"});

    const Sheet broken = {{{1, {"¿A\xC3?", "B"}},
                           {2, {"¿B\xC0\xAF?", "C"}},
                           {3, {"¿C\xED\xA0\x80?", "D"}}},  // a surrogate
                          {}};
    EXPECT_EQ(problemsText(parseBankSheet(broken)),
              "1: question has bytes that are not UTF-8 (\\xC3): save the file as UTF-8\n"
              "2: question has bytes that are not UTF-8 (\\xC0): save the file as UTF-8\n"
              "3: question has bytes that are not UTF-8 (\\xED): save the file as UTF-8\n");
}

}  // namespace
}  // namespace qr
