// The bank tool over workbooks: found by their bytes, their sheet chosen,
// their problems told by row, and a file that is no workbook told in a line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "questions/format/files.h"
#include "questions/format/workbook.h"
#include "questions/tool/bank_tool.h"
#include "support/bank_files.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

// QUIZROOM_FIXTURES has to be a string literal defined by the build. The fixtures are read or
// copied from here, and what the tests write goes to the temporary directory.
const fs::path kSheets = fs::path(QUIZROOM_FIXTURES) / "sheets";

class WorkbookTool : public ::testing::Test {
  protected:
    // mkdtemp replaces the six X's in place, so the template has to be a writable string, and the
    // directory's real name is known only after the call. Each test therefore gets a directory of
    // its own.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quizroom-workbook-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Fresh streams for each call and plain assignment to out and err mean that they hold the last
    // run alone. A test that runs the tool twice must check the first output before the second
    // run.
    int run(const std::vector<std::string>& arguments) {
        std::ostringstream o, e;
        const int status = runBankTool(arguments, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
    std::string fixture(const std::string& name) const { return (kSheets / name).string(); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::string out, err;
};

TEST_F(WorkbookTool, TheSameQuestionsBuildTheSameBankFromEitherWorkbookWhateverItsName) {
    // The .txt name would point to a text source, so building from this copy works only if the
    // format is taken from the file's bytes.
    fs::copy_file(kSheets / "preguntas.xlsx", dir / "preguntas.txt");
    const std::vector<std::string> sources = {fixture("preguntas.ods"), fixture("preguntas.xlsx"),
                                              path("preguntas.txt")};
    std::string first;
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        const std::string bank = path("bank-" + fs::path(source).filename().string());
        ASSERT_EQ(run({"build", source, bank}), 0) << err;
        EXPECT_EQ(out, bank + ": 5 questions written\n");
        EXPECT_EQ(err, "");
        const std::string records = readFile(fs::path(bank) / "PREGUNTA");
        // Five questions at 102 bytes a record make 510 bytes, with no room for a header or a
        // trailing byte.
        EXPECT_EQ(records.size(), 5u * 102u);
        // The .ods comes first and sets the reference. Its own comparison below is trivially true,
        // and the two that follow hold the .xlsx and its renamed copy to the same bytes.
        if (first.empty()) {
            first = records;
        }
        EXPECT_EQ(records, first);
        EXPECT_EQ(readFile(fs::path(bank) / "OTRAS"), "3|THAMES\r\n4|TCHAIKOVSKY\r\n");
    }
}

TEST_F(WorkbookTool, AWorkbookWithAPictureLargerThanAnyTextSourceIsRead) {
    // Incompressible bytes, stored: the file is larger than a text source may be.
    std::string picture(kLargestSource + 1024, '\0');
    // A fixed seed gives the same bytes on every run. The arithmetic is unsigned, so overflow
    // wraps and is well defined, and the top byte is taken because the low bits of such a
    // generator repeat in short cycles.
    unsigned state = 12345;
    for (char& byte : picture) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 24);
    }
    const std::string workbook = path("con-foto.xlsx");
    fs::copy_file(kSheets / "preguntas.xlsx", workbook);
    int error = 0;
    zip_t* archive = zip_open(workbook.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    // The last argument, 0, leaves the buffer in the caller's hands. libzip reads it when the
    // archive is closed, so picture must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, picture.data(), picture.size(), 0);
    const zip_int64_t index = zip_file_add(archive, "xl/media/image1.png", source, 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    // The new entry reaches the disk only here, so the size check and the tool's run have to come
    // after it.
    ASSERT_EQ(zip_close(archive), 0);
    // Guards the test itself: with a smaller file the check below would pass without ever going
    // over the text limit.
    ASSERT_GT(fs::file_size(workbook), kLargestSource);

    EXPECT_EQ(run({"check", workbook}), 0) << err;
    EXPECT_EQ(out, workbook + ": 5 questions, all fit to play\n");
    // A text source as large is still refused before it is read.
    const std::string text = path("grande.txt");
    std::ofstream(text, std::ios::binary) << std::string(kLargestSource + 1024, 'x');
    // The text file has the same number of bytes as the picture alone, so the different result
    // comes from the kind of file and not from its size.
    EXPECT_EQ(run({"check", text}), 1);
    EXPECT_NE(err.find("far more than a bank"), std::string::npos) << err;
}

TEST_F(WorkbookTool, SheetsAreChosenByNameAndTheirProblemsToldByRow) {
    // One command line with its exit status and its whole output on both streams, compared
    // exactly. In these tests 0 goes with a run that succeeds, 1 with a source that is refused and
    // 2 with a misused command line.
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const std::string ods = fixture("preguntas.ods");
    const std::string xlsx = fixture("excel.xlsx");
    // The option is given both as two arguments and joined by an equals sign. Problems come in row
    // order and stop the build, while a warning is counted apart: the Borrador sheet has one of
    // each, both on row 1, and ends as "1 problem; 1 warning".
    const std::vector<Case> cases = {
        {{"check", "--sheet", "Repaso", ods}, 0, ods + ": 2 questions, all fit to play\n", ""},
        {{"topics", "--sheet=Repaso", ods}, 0, "(no topic)     2\ntotal          2\n", ""},
        {{"build", "--topic", "musica,Historia", ods, path("t")},
         0,
         path("t") + ": 2 questions written\n",
         ""},
        {{"build", "--sheet", "Malas", ods, path("b")},
         1,
         "",
         ods + ": row 5: question has a line end, which the game cannot show: write a blank\n" +
             ods +
             ": row 6: answer has \"-\", which an answer may not hold: write a blank "
             "instead\n" +
             ods + ": 2 problems, no bank written\n"},
        {{"check", "--sheet", "Borrador", xlsx},
         1,
         "",
         xlsx + ": row 1: answer has \".\", which an answer may not hold: leave it out\n" + xlsx +
             ": row 1: warning: the answer 00015 is in figures, but the question does not say "
             "\"(EN CIFRAS)\": end it so, or a player who writes the number in words scores "
             "nothing\n" +
             xlsx + ": 1 problem; 1 warning: 1 answer in figures without (EN CIFRAS)\n"},
        {{"check", "--sheet", "Hoja1", ods},
         1,
         "",
         ods + ": has no sheet \"Hoja1\": its sheets are «Preguntas», «Repaso», «Malas»\n"},
    };
    for (const Case& c : cases) {
        // Reads the second argument, so every case needs at least two.
        SCOPED_TRACE(c.arguments[1]);
        EXPECT_EQ(run(c.arguments), c.status);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}

TEST_F(WorkbookTool, AFileThatIsNoWorkbookAndAMisplacedSheetAreToldInOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string firstErrLine;  // the whole error output is this line
    };
    const std::string csv = path("a.csv");
    std::ofstream(csv) << "PREGUNTA,RESPUESTA\n¿Capital de Perú?,Lima\n";
    const std::vector<Case> cases = {
        {{"check", fixture("viejo.xls")},
         1,
         fixture("viejo.xls") + ": is an Excel 97-2003 workbook (.xls), which cannot be read: open "
                                "it and save it as .ods, .xlsx or CSV (File > Save As)"},
        {{"build", fixture("texto.docx"), path("b")},
         1,
         fixture("texto.docx") + ": is a Word document (.docx), not a spreadsheet: put its "
                                 "questions in a spreadsheet and save it as .ods, .xlsx or CSV "
                                 "(File > Save As)"},
        {{"check", "--sheet", "Hoja1", csv},
         1,
         csv + ": is not a workbook: --sheet is for .ods and .xlsx files"},
        {{"dump", "--sheet", "Hoja1", path("b")},
         2,
         "quizroom-bank: --sheet belongs to build, check and topics"},
        {{"check", fixture("preguntas.ods"), "--sheet"},
         2,
         "quizroom-bank: --sheet needs a sheet's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        EXPECT_EQ(run(c.arguments), c.status);
        EXPECT_EQ(out, "");
        // With status 2 more lines may follow the first, so only the first is compared here. With
        // status 1 the check below also demands that nothing comes after it. If there is no line
        // end, find gives npos and substr keeps the whole text.
        EXPECT_EQ(err.substr(0, err.find('\n')), c.firstErrLine);
        if (c.status == 1) {
            EXPECT_EQ(err, c.firstErrLine + "\n");
        }
    }
    // The refused build was given this path as its target and must not have left even an empty
    // bank there.
    EXPECT_FALSE(fs::exists(path("b")));
}

}  // namespace
}  // namespace qr
