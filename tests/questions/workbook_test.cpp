// Banks kept as workbooks (.ods, .xlsx): the files LibreOffice saved and one
// in Excel's shape, the cells as a sheet shows them, files that are no
// workbook, and the bounds that keep a planted file from eating memory.
#include "questions/format/workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "questions/format/source.h"
#include "screen/charset/cp437.h"
#include "support/bank_files.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

// QUIZROOM_FIXTURES must be defined by the build as a string literal naming the fixtures
// directory.
const fs::path kSheets = fs::path(QUIZROOM_FIXTURES) / "sheets";

// Each question as "ROW FLAG|QUESTION|ANSWER|OTHER...|~NEAR...", in UTF-8.
std::vector<std::string> questionsText(const SourceBank& bank) {
    // The bank holds its texts in code page 437 while the expected strings here are UTF-8, so each
    // text is converted before it is joined. A near miss is marked with ~ to tell it from an
    // accepted other answer: "4 0|¿CUAL ES LA CAPITAL DE PERU?|LIMA|~LIMMA".
    std::vector<std::string> out;
    for (const SourceQuestion& q : bank.questions) {
        std::string line = std::to_string(q.line) + " " + std::string(1, q.question.flag) + "|" +
                           cp437ToUtf8(q.question.question) + "|" + cp437ToUtf8(q.question.answer);
        for (const std::string& other : q.others) {
            line += "|" + cp437ToUtf8(other);
        }
        for (const std::string& near : q.nearMisses) {
            line += "|~" + cp437ToUtf8(near);
        }
        out.push_back(line);
    }
    return out;
}

// Each row as "ROW: cell|cell|...".
std::vector<std::string> rowsText(const Sheet& sheet) {
    // The row's own number is printed, not its place in the list, so skipped rows show as gaps.
    // Empty cells still add their separator: the fields "", "" and "X" of row 1 give "1: ||X".
    std::vector<std::string> out;
    for (const SheetRow& row : sheet.rows) {
        std::string line = std::to_string(row.line) + ":";
        for (std::size_t i = 0; i < row.fields.size(); ++i) {
            line += (i == 0 ? " " : "|") + row.fields[i];
        }
        out.push_back(line);
    }
    return out;
}

// A zip of these parts, in this order, as the bytes of a file.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& parts) {
    // The process id keeps test programs running side by side from writing the same file. Within
    // one process the name is reused, so each call removes the file before and after.
    const fs::path path =
        fs::temp_directory_path() / ("quizroom-workbook-" + std::to_string(::getpid()) + ".zip");
    fs::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The last argument, 0, leaves the buffer with the caller: libzip does not copy or free
        // it. The bytes are read when the archive is closed, so parts must stay alive and
        // unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    // Closing is what writes the archive to disk, so the file can be read back only after this.
    EXPECT_EQ(zip_close(archive), 0);
    std::string file = readFile(path);
    fs::remove(path);
    return file;
}

// Leaves the spreadsheet element open for the tables; kOdsTail closes what is opened here, in
// reverse order. The prefixes office, table and text must be declared on the root for the cells in
// the tests to be well-formed XML with namespaces.
const std::string kOdsHead =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)";
const std::string kOdsTail = "</office:spreadsheet></office:body></office:document-content>";

// An .ods's content.xml with one sheet of these rows.
std::string odsContent(const std::string& rows, const std::string& name = "Hoja1") {
    // Both name and rows go in as raw XML, without escaping, so a caller can plant character
    // references or odd markup, and must escape what it means as plain text.
    return kOdsHead + "<table:table table:name=\"" + name + "\">" + rows + "</table:table>" +
           kOdsTail;
}

// Opens sheetData for the rows of a test, and kXlsxTail closes it. Rows put between them are raw
// XML.
const std::string kXlsxHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const std::string kXlsxTail = "</sheetData></worksheet>";

// The items are raw si elements. A cell of type s names one by its place in this list, counted
// from 0.
std::string sharedStrings(const std::string& items) {
    return R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" + items +
           "</sst>";
}

TEST(Workbook, FilesAsLibreOfficeAndExcelSaveThemGiveTheirQuestionsByRow) {
    struct Case {
        const char* file;
        const char* sheet;
        // In the form questionsText gives, led by the row number in the sheet.
        std::vector<std::string> questions;
    };
    // Row 3 is empty; the topic of rows 4 and 5 is one merged cell; the
    // capital of row 4 has a word in bold and a note on its answer.
    const std::vector<std::string> calc = {
        "2 0|¿EN QUE AÑO LLEGO COLON A AMERICA? (EN CIFRAS)|1492",
        "4 0|¿CUAL ES LA CAPITAL DE PERU?|LIMA|~LIMMA",
        "5 0|¿QUE RIO PASA POR LONDRES?|TAMESIS|THAMES",
        "6 0|¿QUIEN COMPUSO «EL LAGO DE LOS CISNES»?|CHAIKOVSKI|TCHAIKOVSKY",
        "7 1|DIBUJE UN CUADRADO: ¿CUANTOS LADOS TIENE? (EN CIFRAS)|4",
    };
    // The same book's second sheet, which is read only when asked for by name.
    const std::vector<std::string> review = {
        "2 0|¿CUANTOS DIAS TIENE UNA SEMANA? (EN CIFRAS)|7",
        "3 0|¿CUANTOS METROS TIENE UN KILOMETRO? (EN CIFRAS)|1000",
    };
    const Case cases[] = {
        {"preguntas.ods", "", calc},
        {"preguntas.xlsx", "", calc},
        {"preguntas.ods", "Repaso", review},
        {"preguntas.xlsx", "Repaso", review},
        // The first sheet listed, though its part is sheet2.xml; shared,
        // inline and rich texts, a formula's text and a formula's number.
        {"excel.xlsx",
         "",
         {"2 0|¿EN QUE AÑO LLEGO COLON A AMERICA? (EN CIFRAS)|1492",
          "4 0|¿CUAL ES LA CAPITAL DE PERU?|LIMA", "5 0|¿QUE RIO PASA POR LONDRES?|TAMESIS|THAMES",
          "7 0|¿CUANTOS LADOS TIENE UN CUADRADO? (EN CIFRAS)|4"}},
    };
    // The .ods and .xlsx forms of a book are held to one expected list, so a difference between
    // the two readers shows as a failure of one of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.sheet);
        const WorkbookSheet read = readWorkbook(readFile(kSheets / c.file), c.sheet);
        // Stops here on a failure, since the checks below would only repeat it as missing
        // questions.
        ASSERT_EQ(read.failure, "");
        // An empty name asks for the first sheet, and the result must say which one that was.
        EXPECT_EQ(read.sheetName, *c.sheet ? c.sheet : "Preguntas");
        const SourceBank bank = parseBankSheet(read.sheet);
        // Checked before the questions: a row refused as a problem is then told with its reason,
        // not just as a missing line.
        EXPECT_EQ(problemsText(bank), "");
        EXPECT_EQ(questionsText(bank), c.questions);
    }
}

TEST(Workbook, MistakesInASheetAreToldAtTheRowTheSheetShows) {
    // Rows 2 to 4 are one repeated empty row in the .ods; row 5's question
    // holds a line break, row 6's answer a hyphen.
    for (const char* file : {"preguntas.ods", "preguntas.xlsx"}) {
        SCOPED_TRACE(file);
        // The sheet itself reads without failure. Its mistakes are found only by parseBankSheet,
        // which gets the rows with their numbers.
        const WorkbookSheet read = readWorkbook(readFile(kSheets / file), "Malas");
        ASSERT_EQ(read.failure, "");
        const SourceBank bank = parseBankSheet(read.sheet);
        ASSERT_EQ(bank.problems.size(), 2u) << problemsText(bank);
        // The repeated empty element stands for rows 2, 3 and 4, so the reader must add its repeat
        // count to the row number. Counting elements would put this mistake at row 3.
        EXPECT_EQ(bank.problems[0].where, 5);
        EXPECT_NE(bank.problems[0].message.find("line end"), std::string::npos);
        EXPECT_EQ(bank.problems[1].where, 6);
        EXPECT_NE(bank.problems[1].message.find("\"-\""), std::string::npos);
    }
}

TEST(Workbook, OdsCellsAreReadAsTheSheetShowsThem) {
    struct Case {
        const char* what;
        std::string rows;
        std::vector<std::string> expected;
    };
    // Opens a text cell; each case adds its paragraphs and closes the cell itself.
    const std::string cell = "<table:table-cell office:value-type=\"string\">";
    // In the case of repeated cells, two empty cells, X, one covered cell and Y twice give
    // "||X||Y|Y". The covered cell holds its column, or the Ys would move left, and the 16000
    // empty cells at the end are dropped. In the case of repeated rows, 3 empty rows take numbers
    // 1 to 3, the repeated R takes 4 and 5, and the grouped row is 6.
    const Case cases[] = {
        {"blanks, a tab and a span in a paragraph",
         "<table:table-row>" + cell +
             "<text:p>A<text:s text:c=\"3\"/>B<text:s/>C<text:tab/>D <text:span>E</text:span></"
             "text:p></table:table-cell></table:table-row>",
         {"1: A   B C\tD E"}},
        {"two paragraphs and a line break are line ends",
         "<table:table-row>" + cell +
             "<text:p>UNO</text:p><text:p>DOS<text:line-break/>TRES</"
             "text:p></table:table-cell></table:table-row>",
         {"1: UNO\nDOS\nTRES"}},
        {"a note is not the cell's text",
         "<table:table-row>" + cell +
             "<office:annotation><text:p>NOTA</text:p></office:annotation><text:p>SI</text:p></"
             "table:table-cell></table:table-row>",
         {"1: SI"}},
        {"the shown text, not the value; the value when there is no text",
         "<table:table-row><table:table-cell office:value-type=\"float\" "
         "office:value=\"1492\"><text:p>1.492</text:p></table:table-cell><table:table-cell "
         "office:value-type=\"float\" office:value=\"7\"/></table:table-row>",
         {"1: 1.492|7"}},
        {"repeated cells, empty ones kept only before a filled one",
         "<table:table-row><table:table-cell table:number-columns-repeated=\"2\"/>" + cell +
             "<text:p>X</text:p></table:table-cell><table:covered-table-cell/><table:table-cell "
             "table:number-columns-repeated=\"2\" office:value-type=\"string\"><text:p>Y</"
             "text:p></table:table-cell><table:table-cell "
             "table:number-columns-repeated=\"16000\"/></table:table-row>",
         {"1: ||X||Y|Y"}},
        {"repeated rows, empty or filled, and rows in groups",
         "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell/></"
         "table:table-row><table:table-row table:number-rows-repeated=\"2\">" +
             cell +
             "<text:p>R</text:p></table:table-cell></table:table-row><table:table-row-group><"
             "table:table-header-rows><table:table-row>" +
             cell +
             "<text:p>G</text:p></table:table-cell></table:table-row></"
             "table:table-header-rows></table:table-row-group>",
         {"4: R", "5: R", "6: G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string failure;
        // The empty name takes the first sheet. The failure comes back through the last argument,
        // separately from the rows.
        const Sheet sheet = odsSheet(odsContent(c.rows), "", failure);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(rowsText(sheet), c.expected);
    }
}

TEST(Workbook, XlsxCellsAreReadAsTheSheetShowsThem) {
    struct Case {
        const char* what;
        // The si items of the shared table. Empty means there is no table at all, and "UTF-16" is
        // a marker that the loop below replaces with a table of its own.
        std::string shared;
        std::string rows;
        std::vector<std::string> expected;
    };
    // In the escapes case, _x000D_ becomes a carriage return and _x005F_ an underscore, so the
    // x0041_ after it stays as text and is not decoded again. Where references are missing, the
    // cell after C3 is taken as D3 and the row after 3 as row 4; A4 is placed first though it is
    // written after B4. XFE is column 16385, one past the last column, XFD.
    const Case cases[] = {
        {"numbers as a General cell shows them",
         "",
         "<row r=\"1\"><c r=\"A1\"><v>1492</v></c><c r=\"B1\"><v>1492.0</v></c><c "
         "r=\"C1\"><v>1.492E3</v></c><c r=\"D1\" t=\"n\"><v>0.1</v></c><c "
         "r=\"E1\"><v>-0</v></c><c r=\"F1\"><v>2.5E-3</v></c><c r=\"G1\"><v>1E+20</v></c><c "
         "r=\"H1\"><v>1000000</v></c></row>",
         {"1: 1492|1492|1492|0.1|0|0.0025|1e+20|1000000"}},
        {"shared texts, rich runs joined, a phonetic reading left out, escapes",
         "<si><t>CERO</t></si><si><r><t xml:space=\"preserve\">UNO </t></r><r><rPr><b/></rPr><t>Y "
         "DOS</t></r><rPh><t>FON</t></rPh></si><si><t>A_x000D_B_x005F_x0041_</t></si>",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c><c "
         "r=\"C1\" t=\"s\"><v>2</v></c></row>",
         {"1: UNO Y DOS|CERO|A\rB_x0041_"}},
        {"inline strings, formulas' texts, truth values, errors",
         "",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>IN</t></r><r><t>LINE</t></r></is></"
         "c><c r=\"B1\" t=\"str\"><f>A1</f><v>INLINE</v></c><c r=\"C1\" t=\"b\"><v>1</v></c><c "
         "r=\"D1\" t=\"e\"><v>#N/A</v></c><c r=\"E1\"><f>1+1</f><v>2</v></c></row>",
         {"1: INLINE|INLINE|VERDADERO|#N/A|2"}},
        {"cells and rows left out, and without their references",
         "",
         "<row r=\"3\"><c r=\"C3\"><v>1</v></c><c><v>2</v></c></row><row><c r=\"B4\" "
         "t=\"inlineStr\"><is><t/></is></c><c r=\"A4\"><v>3</v></c></row><row r=\"9\"/>",
         {"3: ||1|2", "4: 3"}},
        {"a shared text in a part written in UTF-16",
         "UTF-16",
         "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>",
         {"2: |ÑU"}},
        {"a cell beyond the last column is not kept",
         "",
         "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c><c r=\"XFE1048576\"><v>2</v></c></row>",
         {"1048576: 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty string is passed on as it is, not as an empty sst element, so the cases without
        // shared texts run with no table.
        std::string shared = c.shared.empty() ? std::string() : sharedStrings(c.shared);
        if (c.shared == "UTF-16") {  // little-endian, declared, without a byte order mark
            shared.clear();
            for (const char16_t unit : std::u16string(u"<?xml version=\"1.0\" "
                                                      u"encoding=\"UTF-16\"?><sst><si><t>\u00D1U</"
                                                      u"t></si></sst>")) {
                // The low byte goes first: Ñ, U+00D1, is stored as D1 00. Without a byte order
                // mark, the reader has to tell the encoding from the bytes and the declaration.
                shared += static_cast<char>(unit & 0xFF);
                shared += static_cast<char>(unit >> 8);
            }
        }
        std::string failure;
        const Sheet sheet = xlsxSheet(kXlsxHead + c.rows + kXlsxTail, shared, failure);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(rowsText(sheet), c.expected);
    }
}

TEST(Workbook, AFileThatIsNoWorkbookIsToldInOneLine) {
    // Kept for two cases: cut in half it is a damaged file, and whole it is a good book that lacks
    // the sheet asked for.
    const std::string ods = readFile(kSheets / "preguntas.ods");
    struct Case {
        const char* what;
        std::string bytes;
        // The start of the message expected; what follows it may vary, such as the reason in
        // brackets for a damaged zip.
        const char* failure;
    };
    // The cases run from files known by their first bytes or their parts to books that are
    // recognised but broken inside. The cell of type s that names text 5 has no shared table to
    // look in, and the message gives its row number so that it can be found.
    const Case cases[] = {
        {"LibreOffice's .xls", readFile(kSheets / "viejo.xls"),
         "is an Excel 97-2003 workbook (.xls), which cannot be read: open it and save it as .ods, "
         ".xlsx or CSV (File > Save As)"},
        {"a .docx", readFile(kSheets / "texto.docx"),
         "is a Word document (.docx), not a spreadsheet: put its questions in a spreadsheet and "
         "save it as .ods, .xlsx or CSV (File > Save As)"},
        {"an .odt", readFile(kSheets / "texto.odt"),
         "is a text document (.odt), not a spreadsheet"},
        {"an OLE file of no known kind", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "xyz",
         "is an old Office file, not a spreadsheet"},
        {"a zip of something else", zipOf({{"foto.jpg", "JPEG"}}),
         "is a zip file, not a spreadsheet"},
        {"a cut .ods", ods.substr(0, ods.size() / 2), "is damaged ("},
        {"an .ods without its content",
         zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}),
         "is damaged: it lacks its part content.xml"},
        {"an .xlsx whose cell names a shared text not there",
         zipOf(
             {{"xl/workbook.xml",
               "<workbook><sheets><sheet name=\"H\" r:id=\"r1\" "
               "xmlns:r=\"urn:r\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               "<Relationships><Relationship Id=\"r1\" Target=\"s.xml\"/></Relationships>"},
              {"xl/s.xml", kXlsxHead + "<row r=\"2\"><c t=\"s\"><v>5</v></c></row>" + kXlsxTail}}),
         "is damaged: a cell of row 2 names a shared text that is not there"},
        {"an .xlsx whose XML is cut",
         zipOf({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"H\""}}),
         "is damaged: its XML is not well formed"},
        {"a sheet asked for that is not there", ods,
         "has no sheet \"Otra\": its sheets are «Preguntas», «Repaso», «Malas»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These files cannot be read, yet they must be recognised as containers. Otherwise they
        // could be taken for plain text and fail with a message about their contents.
        EXPECT_NE(containerOf(c.bytes), Container::none);
        // The word "asked" in a case's description is what selects the sheet "Otra". Rewording
        // that description, or using the word in another one, changes what the case tests.
        const WorkbookSheet read = readWorkbook(
            c.bytes,
            std::string_view(c.what).find("asked") != std::string_view::npos ? "Otra" : "");
        EXPECT_EQ(read.failure.substr(0, std::string_view(c.failure).size()), c.failure)
            << read.failure;
        // The message must fit in one line whatever the file holds.
        EXPECT_EQ(read.failure.find('\n'), std::string::npos);
        // A failure leaves no rows behind, so a caller cannot take half a sheet for a whole one.
        EXPECT_TRUE(read.sheet.rows.empty());
    }
    // The sheets' names come from the file: a terminal's control character
    // is escaped, and a flood of names cut short.
    std::string tables;
    // The reference &#x9B; is the control character U+009B, which some terminals take as the start
    // of a command. Twelve sheets are two more than the message lists, so it ends in "and 2 more".
    for (int i = 0; i < 12; ++i) {
        tables += "<table:table table:name=\"H&#x9B;2J" + std::to_string(i) + "\"/>";
    }
    const WorkbookSheet planted =
        readWorkbook(zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                            {"content.xml", kOdsHead + tables + kOdsTail}}),
                     "Otra");
    // Compared whole, unlike the cases above: the escaped form, the ten names kept and the count
    // of the rest are all part of what is promised.
    EXPECT_EQ(planted.failure,
              "has no sheet \"Otra\": its sheets are «H\\u009B2J0», "
              "«H\\u009B2J1», «H\\u009B2J2», «H\\u009B2J3», "
              "«H\\u009B2J4», «H\\u009B2J5», «H\\u009B2J6», "
              "«H\\u009B2J7», «H\\u009B2J8», «H\\u009B2J9» and 2 more");
    // Plain bank text is no container, and neither are the two letters PK alone, since a zip
    // signature takes four bytes.
    EXPECT_EQ(containerOf("0|¿PREGUNTA?|RESPUESTA\n"), Container::none);
    EXPECT_EQ(containerOf("PK"), Container::none);
}

TEST(Workbook, PlantedFilesAreBoundedInSizeCellsAndEntities) {
    // One filled cell, used where a case must show which cells survive the bounds or must make
    // repeated cells count.
    const std::string filledCell =
        "<table:table-cell office:value-type=\"string\"><text:p>X</text:p></table:table-cell>";
    struct Case {
        const char* what;
        std::string bytes;
        const char* failure;  // empty: read, with rows
    };
    // Each file is small on disk and large only once unpacked or repeated. A part of kLargestPart
    // blanks compresses to little, and the markup around it takes it past the bound. In the two
    // cases that read, the empty cells and rows cost nothing: 1048575 rows are passed over and the
    // next is 1048576, the last a sheet has, so only one of the five repeats is kept. A cell after
    // 16384 blanks is past the last column and is dropped.
    const Case cases[] = {
        {"a zip bomb: content.xml unpacks past the bound",
         zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"content.xml", odsContent("") + std::string(kLargestPart, ' ')}}),
         "unpacks to more than 16 MB"},
        {"a shared strings table past the bound",
         zipOf({{"xl/workbook.xml",
                 "<workbook><sheets><sheet name=\"H\" r:id=\"r1\" "
                 "xmlns:r=\"urn:r\"/></sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels",
                 "<Relationships><Relationship Id=\"r1\" Target=\"s.xml\"/><Relationship "
                 "Id=\"r2\" Type=\"x/sharedStrings\" Target=\"ss.xml\"/></Relationships>"},
                {"xl/ss.xml", sharedStrings(std::string(kLargestPart, ' '))},
                {"xl/s.xml", kXlsxHead + kXlsxTail}}),
         "unpacks to more than 16 MB"},
        {"a million empty rows and columns repeated, then a question repeated past the last row",
         zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"content.xml",
                 odsContent("<table:table-row table:number-rows-repeated=\"1048575\"><table:table-"
                            "cell table:number-columns-repeated=\"16384\"/></table:table-row>"
                            "<table:table-row table:number-rows-repeated=\"5\">" +
                            filledCell + filledCell + "</table:table-row>")}}),
         ""},
        {"blanks to the last column, a question past it, the row repeated to the last row",
         zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"content.xml",
                 odsContent("<table:table-row table:number-rows-repeated=\"1048575\"><table:table-"
                            "cell table:number-columns-repeated=\"16384\"/>" +
                            filledCell + "</table:table-row><table:table-row>" + filledCell +
                            filledCell + "</table:table-row>")}}),
         ""},
        {"a filled row repeated a million times",
         zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"content.xml",
                 odsContent("<table:table-row table:number-rows-repeated=\"1048576\">" +
                            filledCell + "</table:table-row>")}}),
         "has more than 500000 cells in its sheet"},
        {"a filled cell repeated across a huge row, row after row",
         zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"content.xml",
                 odsContent("<table:table-row table:number-rows-repeated=\"100\"><table:table-cell "
                            "table:number-columns-repeated=\"99999999999999999999\" "
                            "office:value-type=\"string\"><text:p>X</text:p></table:table-cell></"
                            "table:table-row>")}}),
         "has more than 500000 cells in its sheet"},
        {"an entity expanded a billion times",
         zipOf(
             {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
              {"content.xml",
               "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
               "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
               "<d>&c;</d>"}}),
         "has a document type declaration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The column count of twenty nines does not fit in 64 bits, so it has to be bounded as it
        // is read. Even at 16384 columns a row, its 100 rows come to 1638400 cells, over the
        // 500000 allowed.
        const WorkbookSheet read = readWorkbook(c.bytes, "");
        EXPECT_EQ(read.failure.substr(0, std::string_view(c.failure).size()), c.failure)
            << read.failure;
        // An empty expected text matches any message above, so for these cases the rows decide.
        // Both must leave just the last row with its two cells.
        if (*c.failure == '\0') {
            EXPECT_EQ(rowsText(read.sheet), std::vector<std::string>{"1048576: X|X"});
        }
    }
    // More shared texts than a sheet has cells: small as XML, large as a table.
    std::string many;
    // Runs to kLargestCellCount inclusive, which makes one item too many. At 5 bytes each, some
    // 500000 items take about 2.5 MB, well under the 16 MB bound on a part, so the size check
    // alone would let them through.
    for (std::size_t i = 0; i <= kLargestCellCount; ++i) {
        many += "<si/>";
    }
    std::string failure;
    // The sheet has no rows, so the refusal can come only from the number of shared texts. It is
    // reported in the same words as too many cells.
    EXPECT_TRUE(xlsxSheet(kXlsxHead + kXlsxTail, sharedStrings(many), failure).rows.empty());
    EXPECT_EQ(failure, "has more than 500000 cells in its sheet: is it the right file?");
}

}  // namespace
}  // namespace qr
