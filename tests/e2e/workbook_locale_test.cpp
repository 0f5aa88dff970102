// The bank tool on workbooks, as a teacher runs it: its messages about a
// sheet's rows and about files that are no workbook, in Spanish and in
// English.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

// The command with only the locale variables given.
std::vector<std::string> underLocale(const std::string& locale,
                                     const std::vector<std::string>& command) {
    std::vector<std::string> line = {"env"};
    // env first drops each variable that could outrank the one passed in: LC_ALL beats
    // LC_MESSAGES, which beats LANG, and gettext's LANGUAGE list can override the message language
    // again. Without this, the tester's own settings could decide the result.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        line.insert(line.end(), {"-u", name});
    }
    // env reads its options first, then assignments, then the command, so the line must grow in
    // that order: env -u LC_ALL ... LANG=es_ES.UTF-8 tool check file.
    line.push_back(locale);
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

TEST(WorkbookMessages, RowsAndOtherFilesAreToldInTheUsersLanguage) {
    // The listing spells the codeset "utf8", though the locale is requested below as es_ES.UTF-8.
    if (runApart({"locale", "-a"}, "").out.find("es_ES.utf8") == std::string::npos) {
        GTEST_SKIP() << "the es_ES.UTF-8 locale is not generated (./dev generates it)";
    }
    const std::string sheets = std::string(QUIZROOM_FIXTURES) + "/sheets/";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string spanish;  // what the tool writes, error output first
        std::string english;
    };
    // The expected texts are fragments looked up inside the output, so a case may leave out the
    // path before them or the wording after them.
    const std::vector<Case> cases = {
        {{"check", "--sheet", "Malas", sheets + "preguntas.ods"},
         1,
         sheets + "preguntas.ods: fila 5: la pregunta tiene un salto de línea",
         sheets + "preguntas.ods: row 5: question has a line end"},
        {{"check", sheets + "viejo.xls"},
         1,
         "es un libro de Excel 97-2003 (.xls), que no se puede leer: ábralo y guárdelo como .ods, "
         ".xlsx o CSV (Archivo > Guardar como)\n",
         "is an Excel 97-2003 workbook (.xls), which cannot be read"},
        {{"topics", sheets + "texto.docx"},
         1,
         "es un documento de Word (.docx), no una hoja de cálculo",
         "is a Word document (.docx), not a spreadsheet"},
        {{"check", "--sheet", "Hoja1", sheets + "excel.xlsx"},
         1,
         "no tiene la hoja «Hoja1»: sus hojas son «Preguntas», «Borrador»",
         "has no sheet \"Hoja1\": its sheets are «Preguntas», «Borrador»"},
        {{"--help"}, 0, "Un libro guardado como .ods o .xlsx", "A workbook saved as .ods or .xlsx"},
    };
    for (const Case& c : cases) {
        // Names the subcommand and the file of a failing case; for the lone "--help" both ends are
        // the same argument, so it appears twice.
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        std::vector<std::string> command = {QUIZROOM_BANK_TOOL};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        // LANG ranks lowest, so this run also depends on underLocale having cleared the others.
        const Outcome spanish = runApart(underLocale("LANG=es_ES.UTF-8", command), "");
        const Outcome english = runApart(underLocale("LC_ALL=C.UTF-8", command), "");
        EXPECT_EQ(spanish.status, c.status);
        EXPECT_EQ(english.status, c.status);
        // Joining both streams lets one check serve errors and help alike.
        EXPECT_NE((spanish.err + spanish.out).find(c.spanish), std::string::npos)
            << spanish.err << spanish.out;
        EXPECT_NE((english.err + english.out).find(c.english), std::string::npos)
            << english.err << english.out;
        if (c.status == 1) {  // one line for the file, or one a row and the sum
            EXPECT_EQ(spanish.out, "");
            // Counts line ends, so a message broken over many lines fails even when its text
            // matches.
            EXPECT_LE(std::count(spanish.err.begin(), spanish.err.end(), '\n'), 3);
        }
    }
}

}  // namespace
}  // namespace qr::e2e
