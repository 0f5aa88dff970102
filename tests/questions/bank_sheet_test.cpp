// Banks saved from a spreadsheet, as CSV or TSV.
#include <gtest/gtest.h>

#include <set>

#include "questions/format/source.h"
#include "questions/format/spreadsheet.h"
#include "screen/charset/cp437.h"
#include "support/bank_files.h"

namespace qr {
namespace {

// Each question as "LINE FLAG|QUESTION|ANSWER|OTHER...", in UTF-8.
std::vector<std::string> questionsText(const SourceBank& bank) {
    std::vector<std::string> out;
    for (const SourceQuestion& q : bank.questions) {
        std::string line = std::to_string(q.line) + " " + std::string(1, q.question.flag) + "|" +
                           cp437ToUtf8(q.question.question) + "|" + cp437ToUtf8(q.question.answer);
        for (const std::string& other : q.others) {
            line += "|" + cp437ToUtf8(other);
        }
        out.push_back(line);
    }
    return out;
}

TEST(BankSheet, DialectsAndLayoutsGiveTheSameQuestions) {
    struct Case {
        const char* what;
        SourceForm form;
        std::string text;
    };
    const std::vector<std::string> expected = {
        "2 0|¿CUAL ES LA CAPITAL DE PERU?|LIMA",
        "3 1|DIBUJE UN CUADRADO, ¿CUANTOS LADOS TIENE? (EN CIFRAS)|4",
        "4 0|¿QUE NOMBRE FALTA EN \"LA TOMA DE LA ...\"?|BASTILLA",
    };
    const Case cases[] = {
        {"commas, header, quoting", SourceForm::csv,
         "FLAG,QUESTION,ANSWER\n"
         "0,¿Cuál es la capital de Perú?,Lima\n"
         "1,\"Dibuje un cuadrado, ¿cuántos lados tiene? (en cifras)\",4\n"
         "0,\"¿Qué nombre falta en \"\"La toma de la ...\"\"?\",Bastilla\n"},
        {"semicolons, Spanish header in small letters, CR LF, byte order mark", SourceForm::csv,
         "\xEF\xBB\xBF"
         "bandera;pregunta;respuesta\r\n"
         "0;¿CUAL ES LA CAPITAL DE PERU?;LIMA\r\n"
         "1;DIBUJE UN CUADRADO, ¿CUANTOS LADOS TIENE? (EN CIFRAS);4\r\n"
         "0;\"¿QUE NOMBRE FALTA EN \"\"LA TOMA DE LA ...\"\"?\";BASTILLA\r\n"},
        {"tabs, header in another order, blanks around fields cut", SourceForm::tsv,
         "Answer\tQuestion\tFlag\n"
         "LIMA \t ¿CUAL ES LA CAPITAL DE PERU?\t0\n"
         "4\tDIBUJE UN CUADRADO, ¿CUANTOS LADOS TIENE? (EN CIFRAS)\t1\n"
         "BASTILLA\t\"¿QUE NOMBRE FALTA EN \"\"LA TOMA DE LA ...\"\"?\"\t0\n"},
        {"three columns without a header, padded with empty cells", SourceForm::csv,
         "# HISTORIA,,,\n"
         "0,¿CUAL ES LA CAPITAL DE PERU?,LIMA,,\n"
         "1,\"DIBUJE UN CUADRADO, ¿CUANTOS LADOS TIENE? (EN CIFRAS)\",4,,\n"
         "0,\"¿QUE NOMBRE FALTA EN \"\"LA TOMA DE LA ...\"\"?\",BASTILLA,,\n"
         ",,,,\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceBank bank = parseBankSource(c.text, c.form);
        EXPECT_EQ(problemsText(bank), "");
        EXPECT_EQ(questionsText(bank), expected);
    }
}

TEST(BankSheet, TwoColumnsOtherAnswersTopicsAndQuotedLineEnds) {
    const SourceBank two = parseBankSource(
        "¿Capital de Perú?;Lima\n"
        "\"¿Capital\nde Chile?\";Santiago\n"
        "¿Capital de Bolivia?;Sucre\n",
        SourceForm::csv);
    // A line end inside quotes is read, and then refused; the row after it
    // is row 3, as the sheet shows it.
    EXPECT_EQ(problemsText(two),
              "2: question has a line end, which the game cannot show: write a blank\n");
    ASSERT_EQ(two.questions.size(), 3u);
    EXPECT_EQ(two.questions[2].line, 3);
    EXPECT_EQ(two.places, SourcePlace::row);

    const SourceBank others = parseBankSource(
        "# CIENCIA\n"
        "FLAG,QUESTION,ANSWER,OTHER,OTRA\n"
        "0,¿Con qué respiran los peces?,branquias,agallas,\n"
        "# HISTORIA\n"
        "0,¿Quién fue el primer emperador romano?,Augusto,Octavio,Octavio Augusto\n",
        SourceForm::csv);
    EXPECT_EQ(problemsText(others), "");
    EXPECT_EQ(questionsText(others),
              (std::vector<std::string>{
                  "3 0|¿CON QUE RESPIRAN LOS PECES?|BRANQUIAS|AGALLAS",
                  "5 0|¿QUIEN FUE EL PRIMER EMPERADOR ROMANO?|AUGUSTO|OCTAVIO|OCTAVIO AUGUSTO"}));
    EXPECT_EQ(others.topics, (std::vector<std::string>{"CIENCIA", "HISTORIA"}));
    EXPECT_EQ(others.questions[1].topic, "HISTORIA");

    // Without a header, columns past the answer are other answers too.
    const SourceBank unnamed =
        parseBankSource("0\t¿CON QUE RESPIRAN?\tBRANQUIAS\tAGALLAS\n", SourceForm::tsv);
    EXPECT_EQ(questionsText(unnamed),
              std::vector<std::string>{"1 0|¿CON QUE RESPIRAN?|BRANQUIAS|AGALLAS"});
}

// A spreadsheet's problems name its rows as the sheet shows them: a cell
// holding line ends is one row, and a blank line is a row of its own.
TEST(BankSheet, ProblemsNameTheSheetsRowsNotTheFilesLines) {
    struct Case {
        const char* what;
        SourceForm form;
        std::string text;
        std::string problems;
    };
    const Case cases[] = {
        {"a cell of three lines", SourceForm::csv,
         "0,\"¿Uno,\ndos\ny tres?\",SI\n0,¿BIEN?,SI\n0,¿MAL?,\n",
         "1: question has a line end, which the game cannot show: write a blank\n"
         "3: the answer is empty\n"},
        {"CR LF inside quotes and between rows, a blank row", SourceForm::csv,
         "Pregunta;Respuesta\r\n\"¿Uno\r\ndos?\";SI\r\n\r\n¿Tres?;\r\n",
         "2: question has a line end, which the game cannot show: write a blank\n"
         "4: the answer is empty\n"},
        {"a doubled quote inside a quoted cell", SourceForm::csv,
         "0,\"¿\"\"A\"\"\nB?\",SI\n0,\"¿C\"\"?\",\n",
         "1: question has a line end, which the game cannot show: write a blank\n"
         "2: the answer is empty\n"},
        {"a stray quote, then a cell of two lines", SourceForm::csv,
         "0,¿A \"B?,SI\n0,\"¿C\nD?\",SI\n0,¿E?,\n",
         "1: has a quote inside a field: put the whole field in quotes and write each quote in "
         "it twice (\"\")\n"
         "2: question has a line end, which the game cannot show: write a blank\n"
         "3: the answer is empty\n"},
        {"a byte Windows-1252 lacks, after a cell of two lines", SourceForm::csv,
         "0,\"\xBF"
         "A\nB?\",SI\n0,\xBF"
         "C\x81?,SI\n",
         "1: question has a line end, which the game cannot show: write a blank\n"
         "2: has the byte \\x81, which stands for no character in Windows-1252: remove it, or "
         "save the file as UTF-8\n"},
        {"tabs", SourceForm::tsv, "0\t\"¿A\nB?\"\tSI\n0\t¿C?\t\n",
         "1: question has a line end, which the game cannot show: write a blank\n"
         "2: the answer is empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceBank bank = parseBankSource(c.text, c.form);
        EXPECT_EQ(problemsText(bank), c.problems);
        EXPECT_EQ(bank.places, SourcePlace::row);
    }
    // The text form counts lines.
    EXPECT_EQ(parseBankSource("0|¿A?|SI\n\n0|¿B?|\n").places, SourcePlace::line);
}

TEST(BankSheet, TheSeparatorIsTheOneFoundMoreOftenOutsideQuotes) {
    EXPECT_EQ(csvSeparator("0,A,B\n"), ',');
    EXPECT_EQ(csvSeparator("0;A;B\n"), ';');
    EXPECT_EQ(csvSeparator("0;EN 1492, ¿QUIEN LLEGO?;COLON\n0;¿UNO?;DOS\n"), ';');
    EXPECT_EQ(csvSeparator("0,\"A; B; C; D\",E\n"), ',');
    EXPECT_EQ(csvSeparator("SIN SEPARADOR\n"), ',');
}

TEST(BankSheet, EveryBadRowIsToldAtItsLineWithTheFix) {
    struct Case {
        std::string rows;  // after a good first row on line 2
        std::string problems;
    };
    const Case cases[] = {
        {"0,¿QUE \"PAIS\"?,PERU\n",
         "3: has a quote inside a field: put the whole field in quotes and write each quote in it "
         "twice (\"\")\n"},
        {"0,\"¿QUE PAIS?\" SI,PERU\n0,¿OTRA?,SI\n",
         "3: has a quote inside a field: put the whole field in quotes and write each quote in it "
         "twice (\"\")\n"},
        {"0,¿OTRA?,SI\n0,\"¿SIN CERRAR?,PERU\n0,¿MAS?,NO\n",
         "4: has a quote that is never closed: close the quoted field with \"\n"},
        {"¿SOLA?\n",
         "3: has one field only: write the flag, the question and the answer in "
         "three columns, or the question and the answer in two\n"},
        {",¿SIN BANDERA?,SI\n",
         "3: the flag is empty: write 0 for a normal question, 1 to 9 for one that needs paper "
         "and pencil\n"},
        {"0,¿SIN RESPUESTA?\n", "3: the answer is empty\n"},
        {"0,¿CIUDAD?,SAINT-TROPEZ\n",
         "3: answer has \"-\", which an answer may not hold: write a blank instead\n"},
    };
    for (const Case& c : cases) {
        const SourceBank bank =
            parseBankSource("FLAG,QUESTION,ANSWER\n0,¿BIEN?,SI\n" + c.rows, SourceForm::csv);
        EXPECT_EQ(problemsText(bank), c.problems) << c.rows;
    }
    // The rows after a bad one are read as usual.
    const SourceBank after =
        parseBankSource("0,¿UNO?,SI\n0,¿DOS \"MAL?,NO\n0,¿TRES?,SI\n", SourceForm::csv);
    EXPECT_EQ(questionsText(after), (std::vector<std::string>{"1 0|¿UNO?|SI", "3 0|¿TRES?|SI"}));
}

TEST(BankSheet, HeadersAndLayoutsThatCannotBeRead) {
    const std::string names =
        "name the columns QUESTION and ANSWER, and as needed FLAG, OTHER, CLOSE and TOPIC (or "
        "PREGUNTA, RESPUESTA, MARCA, OTRA, CASI and TEMA)";
    struct Case {
        std::string text;
        std::string problems;
    };
    const Case cases[] = {
        {"FLAG,QUESTION,RESPUESTAS\n0,¿A?,B\n",
         "1: the header names a column \"RESPUESTAS\" the tool does not know: " + names + "\n"},
        {"PREGUNTA,OTRA\n¿A?,B\n", "1: the header has no ANSWER column: " + names + "\n"},
        {"QUESTION,ANSWER,RESPUESTA\n¿A?,B,C\n",
         "1: the header names \"RESPUESTA\" twice: " + names + "\n"},
        {"TEMA,QUESTION,ANSWER,Topic\nA,¿A?,B,C\n",
         "1: the header names \"Topic\" twice: " + names + "\n"},
        {"QUESTION,ANSWER\n¿A?,B,C\n",
         "2: has 3 fields, but the header names QUESTION, ANSWER: give every row the same "
         "columns, and name a column OTHER in a header row for other right answers\n"},
        {"¿A?,B\n¿C?,D,E\n",
         "2: has 3 fields, but the first question has two (question and answer): give every row "
         "the same columns, and name a column OTHER in a header row for other right answers\n"},
        {"# NADA\n,,\n",
         "0: has no questions: write one a row, with its flag, question and "
         "answer\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(problemsText(parseBankSource(c.text, SourceForm::csv)), c.problems) << c.text;
    }
}

// A header in any language a teacher in Spain may keep her sheet in names
// the same columns; a row of labels the tool does not know is told as a
// header, never read as a question.
TEST(BankSheet, HeadersInTheLanguagesOfSpainAndItsNeighbours) {
    struct Case {
        const char* language;
        std::string header;
    };
    const Case cases[] = {
        {"English", "Flag;Question;Answer;Other answer;Near miss;Topic"},
        {"Spanish, MARCA as the help names the flag", "Marca;Pregunta;Respuesta;Otra;Casi;Tema"},
        {"Catalan", "Gràfic;Pregunta;Resposta;Altra resposta;Gairebé;Tema"},
        {"Galician", "Marca;Pregunta;Resposta;Outra resposta;Case;Tema"},
        {"Basque", "Marka;Galdera;Erantzuna;Beste erantzuna;Ia;Gaia"},
        {"French", "Marque;Question;Réponse;Autre réponse;Presque;Thème"},
        {"Portuguese", "Marca;Pergunta;Resposta;Outra;Quase;Tema"},
        {"Italian", "Segno;Domanda;Risposta;Altra risposta;Quasi;Argomento"},
        {"German", "Marke;Frage;Antwort;Andere Antwort;Fast;Thema"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const SourceBank bank =
            parseBankSource(c.header +
                                "\n1;¿Compositor de El lago de los cisnes?;Chaikovski;Tchaikovsky;"
                                "Chaicovski;Música\n",
                            SourceForm::csv);
        ASSERT_EQ(problemsText(bank), "");
        EXPECT_EQ(questionsText(bank),
                  std::vector<std::string>{
                      "2 1|¿COMPOSITOR DE EL LAGO DE LOS CISNES?|CHAIKOVSKI|TCHAIKOVSKY"});
        ASSERT_EQ(bank.questions.size(), 1u);
        EXPECT_EQ(bank.questions[0].nearMisses, std::vector<std::string>{"CHAICOVSKI"});
        EXPECT_EQ(bank.questions[0].topic, "MUSICA");
    }

    const std::string names =
        "name the columns QUESTION and ANSWER, and as needed FLAG, OTHER, CLOSE and TOPIC (or "
        "PREGUNTA, RESPUESTA, MARCA, OTRA, CASI and TEMA)";
    struct Refused {
        std::string text;
        std::string problems;
    };
    const Refused refused[] = {
        // Two columns and three, as the headers that became questions did.
        {"Frage;Antwort\n¿Hauptstadt von Peru?;Lima\n", ""},
        {"Pregunta;Resposta\n¿Capital del Perú?;Lima\n", ""},
        {"Pergunta,Resposta,Tema\n¿Capital do Peru?,Lima,Geografia\n", ""},
        // Labels of no known column: a header all the same.
        {"Preguntas;Respuestas\n¿Capital del Perú?;Lima\n",
         "1: the first row looks like a header, but names no column the tool knows (Preguntas, "
         "Respuestas): " +
             names + "\n"},
        {"Nummer,Quizfrage,Lösung\n0,¿A?,B\n",
         "1: the first row looks like a header, but names no column the tool knows (Nummer, "
         "Quizfrage, Lösung): " +
             names + "\n"},
        // One known name among labels: the others are told by name.
        {"Preguntas;Respuesta\n¿A?;B\n",
         "1: the header names a column \"Preguntas\" the tool does not know: " + names + "\n"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.text);
        const SourceBank bank = parseBankSource(c.text, SourceForm::csv);
        EXPECT_EQ(problemsText(bank), c.problems);
        EXPECT_EQ(bank.questions.size(), c.problems.empty() ? 1u : 0u);
    }

    // A first question is no header: a question mark, a figure, a flag or
    // three words make it a question.
    for (const std::string first : {"¿Capital?;Lima\n¿Capital de Chile?;Santiago",
                                    "Capital 1;Lima\n¿Capital de Chile?;Santiago",
                                    "Capital de Perú;Lima\n¿Capital de Chile?;Santiago",
                                    "0;Capital;Lima\n0;¿Capital de Chile?;Santiago"}) {
        SCOPED_TRACE(first);
        const SourceBank bank = parseBankSource(first + "\n", SourceForm::csv);
        EXPECT_EQ(bank.questions.size(), 2u) << problemsText(bank);
    }
}

// Other right answers and near misses are the same two lists in every form:
// OTRA/OTHER and CASI/CLOSE columns, repeatable, or "~" before a form.
TEST(BankSheet, OtherAnswersAndNearMissesInTextCsvAndTsv) {
    struct Case {
        const char* what;
        SourceForm form;
        std::string text;
    };
    const Case cases[] = {
        {"text", SourceForm::text,
         "0|¿Compositor de El lago de los cisnes?|Chaikovski|Tchaikovsky|~chaicovski|~Chaikoski"
         "|Chaikovsky\n"},
        {"CSV, Spanish names, repeated columns", SourceForm::csv,
         "pregunta;respuesta;otra;casi;casi;otra\n"
         "¿Compositor de El lago de los "
         "cisnes?;Chaikovski;Tchaikovsky;chaicovski;~Chaikoski;Chaikovsky\n"},
        {"TSV, English names, a \"~\" in an OTHER column", SourceForm::tsv,
         "Close\tQuestion\tOther\tAnswer\tOther\tOther\n"
         "Chaicovski\t¿Compositor de El lago de los "
         "cisnes?\tTchaikovsky\tChaikovski\t~Chaikoski\tChaikovsky\n"},
        {"CSV without a header", SourceForm::csv,
         "0,¿Compositor de El lago de los "
         "cisnes?,Chaikovski,Tchaikovsky,~chaicovski,~chaikoski,Chaikovsky\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceBank bank = parseBankSource(c.text, c.form);
        ASSERT_EQ(problemsText(bank), "");
        ASSERT_EQ(bank.questions.size(), 1u);
        EXPECT_EQ(bank.questions[0].question.answer, "CHAIKOVSKI");
        EXPECT_EQ(bank.questions[0].others,
                  (std::vector<std::string>{"TCHAIKOVSKY", "CHAIKOVSKY"}));
        const auto& nearMisses = bank.questions[0].nearMisses;
        EXPECT_EQ(std::set<std::string>(nearMisses.begin(), nearMisses.end()),
                  (std::set<std::string>{"CHAICOVSKI", "CHAIKOSKI"}));
    }
    // A near miss is a form a player types, held to the same rules.
    EXPECT_EQ(problemsText(parseBankSource("0|¿A?|BBBB|~¿BBB\n")),
              "1: near miss \"¿BBB\" has \"¿\", which the players cannot type: leave it out\n");
    EXPECT_EQ(problemsText(parseBankSource("0|¿A?|BBBB|~ BBB\n")),
              "1: near miss \" BBB\" begins with a blank: remove it\n");
    EXPECT_EQ(problemsText(parseBankSource("0|¿A?|BBBB|~\n")), "");
}

TEST(BankSheet, TheFormComesFromTheFileName) {
    EXPECT_EQ(sourceFormOf("banco.csv"), SourceForm::csv);
    EXPECT_EQ(sourceFormOf("dir.x/BANCO.CSV"), SourceForm::csv);
    EXPECT_EQ(sourceFormOf("banco.Tsv"), SourceForm::tsv);
    EXPECT_EQ(sourceFormOf("banco.txt"), SourceForm::text);
    EXPECT_EQ(sourceFormOf("csv"), SourceForm::text);
}

}  // namespace
}  // namespace qr
