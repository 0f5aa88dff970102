#include "questions/tool/bank_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "questions/format/record.h"
#include "questions/format/source.h"
#include "questions/loading.h"
#include "questions/platform/posix_files.h"
#include "support/bank_files.h"
#include "support/fake_files.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

// The tool run in-process in a fresh directory.
class BankTool : public ::testing::Test {
  protected:
    int run(std::vector<std::string> arguments) {
        std::ostringstream o, e;
        const int status = runBankTool(arguments, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write(const std::string& name, const std::string& bytes) const {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A bank written byte by byte, as a hand-made or damaged one would be.
    void writeBank(const std::string& name, const std::string& count,
                   const std::vector<std::string>& records) {
        std::string bytes;
        for (const std::string& r : records) {
            bytes += r;
        }
        write(name + "/NUMMAX", count);
        write(name + "/PREGUNTA", bytes);
    }

    testing::ScratchDir scratch{"quizroom-bank"};
    fs::path dir = scratch.path();
    std::string out, err;
};

TEST_F(BankTool, BuildCheckAndDumpRoundTripTheFixtureBank) {
    const std::string source = QUIZROOM_FIXTURES "/bank15.txt";
    ASSERT_EQ(run({"build", source, path("bank")}), 0) << err;
    EXPECT_EQ(out, path("bank") + ": 18 questions written\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(readFile(dir / "bank" / "NUMMAX"), "18\r\n");
    EXPECT_EQ(fs::file_size(dir / "bank" / "PREGUNTA"), 18 * kRecordSize);
    const std::string sixth =
        readFile(dir / "bank" / "PREGUNTA").substr(kRecordSize * 5, kRecordSize);
    EXPECT_EQ(sixth, testing::fakeRecord('0',
                                         "\xA8"
                                         "CUANTAS PATAS TIENE UNA ARA@A? (EN CIFRAS)",
                                         "8"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "bank"), fs::directory_iterator()), 2)
        << "no temporary files left";

    for (const std::string& checked : {path("bank"), source}) {
        ASSERT_EQ(run({"check", "--strict", checked}), 0) << err;
        EXPECT_EQ(out, checked + ": 18 questions, all fit to play\n");
        EXPECT_EQ(err, "");
    }

    // The dump is the source without its comments and blank lines...
    ASSERT_EQ(run({"dump", path("bank")}), 0) << err;
    std::istringstream lines(readFile(source));
    std::string clean;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') {
            clean += line + "\n";
        }
    }
    EXPECT_EQ(out, clean);
    // ...which builds the same files again, and dumps to itself.
    write("clean.txt", clean);
    ASSERT_EQ(run({"build", path("clean.txt"), path("again")}), 0) << err;
    for (const char* name : {"NUMMAX", "PREGUNTA"}) {
        EXPECT_EQ(readFile(dir / "again" / name), readFile(dir / "bank" / name)) << name;
    }
    ASSERT_EQ(run({"dump", path("again")}), 0);
    EXPECT_EQ(out, clean);
}

TEST_F(BankTool, TheGameLoadsABuiltBankFromDriveAAndFromAPrefix) {
    ASSERT_EQ(run({"build", QUIZROOM_FIXTURES "/bank15.txt", path("bank")}), 0) << err;
    // Each question as loading should give it: flag, blank, text; and its answer.
    std::map<std::string, std::string> fixture;
    for (const SourceQuestion& q :
         parseBankSource(readFile(QUIZROOM_FIXTURES "/bank15.txt")).questions) {
        fixture[std::string(1, q.question.flag) + " " + q.question.question] = q.question.answer;
    }
    ASSERT_EQ(fixture.size(), 18u);
    PosixFileSystem files(path("bank"));
    for (const std::string& prefix : {std::string("A:"), path("bank") + "/"}) {
        SCOPED_TRACE(prefix);
        testing::TestGame t(&files);
        t.console.onPoll = [](TestConsole& console) {
            throw std::runtime_error("disk error while loading:\n" + console.dump());
        };
        t.game.settings.dataPrefix = prefix;
        t.game.state.questionsPerPlayer = 15;
        loadQuestions(t.game);
        EXPECT_EQ(t.game.state.bankSize, 18);
        std::set<std::string> loaded;
        for (int k = 1; k <= 15; ++k) {
            const std::string& question = t.game.state.questionPool[k];
            const std::string& answer = t.game.state.answerPool[k];
            loaded.insert(question);
            ASSERT_TRUE(fixture.count(question)) << "entry " << k << ": " << cp437ToUtf8(question);
            EXPECT_EQ(cp437ToUtf8(answer), cp437ToUtf8(fixture[question])) << cp437ToUtf8(question);
        }
        EXPECT_EQ(loaded.size(), 15u);
    }
}

TEST_F(BankTool, ABadSourceIsReportedLineByLineAndWritesNothing) {
    write("bad.txt",
          "# PRUEBA\n"
          "0|¿BIEN?|SI\n"
          "0|¿SIN RESPUESTA?\n"
          "7|¿bien?|NO\n"
          "0|¿CUANTO ES 2+2?|CUATRO.\n");
    write("bank/NUMMAX", "1\r\n");  // an older bank stays as it was
    EXPECT_EQ(run({"build", path("bad.txt"), path("bank")}), 1);
    const std::string src = path("bad.txt");
    EXPECT_EQ(err, src +
                       ":3: expected FLAG|QUESTION|ANSWER, found 2 fields: separate the flag, the "
                       "question and the answer with \"|\"\n" +
                       src + ":4: question repeats line 2: \"¿BIEN?\"\n" + src +
                       ":5: answer has \".\", which an answer may not hold: leave it out\n" + src +
                       ": 3 problems, no bank written\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(readFile(dir / "bank" / "NUMMAX"), "1\r\n");
    EXPECT_FALSE(fs::exists(dir / "bank" / "PREGUNTA"));
}

// A file with the same fault everywhere gives a few lines of each kind,
// then how many more, never a flood; the summary still counts them all.
TEST_F(BankTool, FloodsOfOneFaultAreToldInAFewLines) {
    std::string sameFault;  // 1000 answers with a full stop, 6 flags that are letters
    for (int i = 1; i <= 1000; ++i) {
        sameFault += (i % 100 == 0 && i <= 600 ? "X" : "0") + ("|¿PREGUNTA " + std::to_string(i)) +
                     "?|SI.\n";
    }
    write("same.txt", sameFault);
    std::string wide = "0";
    for (int i = 0; i < 10000; ++i) {
        wide += ",X";
    }
    write("wide.csv", wide + "\n");
    std::string distinct;  // 300 kinds, as far as the wording tells: a quote in each form
    for (int i = 0; i < 300; ++i) {
        std::string letters;
        for (const char digit : std::to_string(i)) {
            letters += static_cast<char>('A' + (digit - '0'));
        }
        distinct += "0|¿PREGUNTA " + std::to_string(i) + "?|SI|\"X" + letters + "\"¿\n";
    }
    write("distinct.txt", distinct);

    const std::string stop = ": answer has \".\", which an answer may not hold: leave it out\n";
    const std::string flag =
        ": the flag must be one digit, not \"X\": write 0 for a normal question, 1 to 9 for "
        "one that needs paper and pencil\n";
    std::string expected;
    for (int i = 1; i <= 5; ++i) {
        expected += path("same.txt") + ":" + std::to_string(i) + stop;
    }
    expected += path("same.txt") + ": and 995 more messages like this\n";
    for (int i = 100; i <= 500; i += 100) {
        expected += path("same.txt") + ":" + std::to_string(i) + flag;
    }
    expected += path("same.txt") + ": and 1 more message like this\n" + path("same.txt") +
                ": 1006 problems, no bank written\n";
    EXPECT_EQ(run({"build", path("same.txt"), path("bank")}), 1);
    EXPECT_EQ(err, expected);

    EXPECT_EQ(run({"check", path("wide.csv")}), 1);
    const std::string repeats =
        path("wide.csv") +
        ": row 1: warning: the other answer X repeats the answer: leave it out\n";
    EXPECT_EQ(err, path("wide.csv") +
                       ": row 1: has 9998 other answers, more than the 8 the game keeps for a "
                       "question: keep those a player is most likely to type\n" +
                       repeats + repeats + repeats + repeats + repeats + path("wide.csv") +
                       ": and 9993 more messages like this\n" + path("wide.csv") +
                       ": 1 problem; 9998 warnings: 9998 other answers repeated\n");

    // Where the wording cannot tell kinds apart, a hundred lines in all.
    EXPECT_EQ(run({"check", path("distinct.txt")}), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 102) << err;
    EXPECT_NE(err.find(path("distinct.txt") + ":100: other answer"), std::string::npos);
    EXPECT_NE(err.find("\n" + path("distinct.txt") + ": and 200 more messages\n" +
                       path("distinct.txt") + ": 300 problems\n"),
              std::string::npos)
        << err;

    // A built bank whose OTRAS is all bad lines.
    ASSERT_EQ(run({"build", QUIZROOM_FIXTURES "/bank15.txt", path("built")}), 0) << err;
    std::string others;
    for (int i = 0; i < 100000; ++i) {
        others += "X\n";  // the 100,000 lines of the report, within the size of any OTRAS
    }
    write("built/OTRAS", others);
    for (const char* command : {"check", "dump"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run({command, path("built")}), 1);
        const std::string bad =
            ": is not a record number and one to eight forms a player can type, separated by "
            "\"|\": the game passes it over\n";
        std::string told;
        for (int line = 1; line <= 5; ++line) {
            told += path("built/OTRAS") + ":" + std::to_string(line) + bad;
        }
        told += path("built") + ": and 99995 more messages like this\n";
        EXPECT_EQ(err.substr(0, told.size()), told);
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 7) << err;
    }
}

// Only a text file of a bank's size is read: a FIFO would block, a device or
// a huge file would fill the memory.
TEST_F(BankTool, SourcesThatAreNotBanksAreRefusedBeforeTheyAreRead) {
    write("empty.txt", "");
    write("comments.txt", "# NADA\n\n");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    std::ofstream(dir / "huge.txt").close();
    fs::resize_file(dir / "huge.txt", 64 << 20);  // sparse: nothing is written to disk
    struct Case {
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {path("empty.txt"), ": is empty: it has no questions"},
        {path("comments.txt"), ": has no questions: write one a line, as FLAG|QUESTION|ANSWER\n" +
                                   path("comments.txt") + ": 1 problem, no bank written"},
        {path("missing.txt"), ": cannot be opened: No such file or directory"},
        {path("fifo"),
         ": is not a regular file (a FIFO, a device or a socket): name a file on disk"},
        {"/dev/zero",
         ": is not a regular file (a FIFO, a device or a socket): name a file on disk"},
        {path("folder"), ": is a directory, not a file"},
        {path("huge.txt"),
         ": is 64 MB, far more than a bank of 1500 questions needs: is it the right file?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(run({"build", c.source, path("bank")}), 1);
        EXPECT_EQ(err, c.source + c.message + "\n");
        EXPECT_FALSE(fs::exists(dir / "bank"));
    }
    EXPECT_EQ(run({"check", path("fifo")}), 1);
    EXPECT_EQ(run({"topics", "/dev/zero"}), 1);
}

TEST_F(BankTool, ABuildThatCannotWriteSaysWhyAndKeepsTheOldBank) {
    write("good.txt", "0|¿BIEN?|SI\n");
    ASSERT_EQ(run({"build", path("good.txt"), path("bank")}), 0) << err;
    const std::string before = readFile(dir / "bank" / "PREGUNTA");
    fs::remove(dir / "bank" / "NUMMAX");
    fs::create_directories(dir / "bank" / "NUMMAX" / "x");
    write("other.txt", "0|¿OTRA?|NO\n0|¿MAS?|SI\n");
    EXPECT_EQ(run({"build", path("other.txt"), path("bank")}), 1);
    EXPECT_EQ(err, path("bank/NUMMAX") +
                       ": cannot be replaced: Is a directory; move it away, the old bank is as it "
                       "was\n");
    EXPECT_EQ(readFile(dir / "bank" / "PREGUNTA"), before);
}

TEST_F(BankTool, WarningsAndWhatStrictRefuses) {
    struct Case {
        const char* what;
        std::string line;
        std::string warning;  // empty: none
        int strictStatus;
        bool stored;  // the warning is found in a built bank too
    };
    const Case cases[] = {
        {"fair", "0|¿CAPITAL DE PERU?|LIMA|~LIMAS", "", 0, true},
        {"figures unsaid", "0|¿LADOS DE UN CUBO?|6",
         "warning: the answer 6 is in figures, but the question does not say \"(EN CIFRAS)\": "
         "end it so, or a player who writes the number in words scores nothing",
         1, true},
        {"thousands dot", "0|¿METROS EN 1.000 KILOMETROS? (EN CIFRAS)|1000000",
         "warning: the question writes 1.000 with a thousands dot: write 1000, as the players "
         "type numbers",
         1, true},
        {"article", "0|¿QUE CORDILLERA CRUZA CHILE?|LOS ANDES",
         "warning: the answer LOS ANDES begins with the article LOS: a player who types ANDES "
         "scores nothing; put the article in the question, unless it belongs to the name (EL "
         "GRECO)",
         0, true},
        {"other repeats the answer", "0|¿CON QUE RESPIRAN LOS PECES?|BRANQUIAS|agallas|Branquias",
         "warning: the other answer BRANQUIAS repeats the answer: leave it out", 1, true},
        {"near miss scores nothing", "0|¿QUE CIENTIFICO PROPUSO LA RELATIVIDAD?|EINSTEIN|~ENSTAIN",
         "warning: the near miss ENSTAIN scores nothing: leave it out, or make it an other right "
         "answer if it is just as right",
         1, false},
        {"near miss scores in full",
         "0|¿QUIEN PINTO EL GUERNICA?|PICASSO|PABLO PICASSO|~pablo picasso",
         "warning: the near miss PABLO PICASSO scores in full, as an other answer: leave it out", 1,
         false},
        {"near miss scores half", "0|¿QUE CIENTIFICO PROPUSO LA RELATIVIDAD?|EINSTEIN|~EINSTIEN",
         "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("bank.txt", "0|¿OTRA?|SI\n" + c.line + "\n");
        const std::string source = path("bank.txt");
        const std::string told = c.warning.empty() ? "" : source + ":2: " + c.warning + "\n";
        EXPECT_EQ(run({"check", source}), 0);
        EXPECT_EQ(err, told);
        EXPECT_EQ(run({"check", "--strict", source}), c.strictStatus);
        EXPECT_EQ(err.substr(0, told.size()), told);
        EXPECT_EQ(err.find("--strict: 1 warning needs fixing") != std::string::npos,
                  c.strictStatus == 1)
            << err;

        // The build goes on, and says how many warnings there are.
        ASSERT_EQ(run({"build", source, path("bank")}), 0);
        EXPECT_EQ(err.empty(), c.warning.empty()) << err;
        EXPECT_EQ(run({"check", "--strict", path("bank")}), c.stored ? c.strictStatus : 0);
        if (c.stored && !c.warning.empty()) {
            EXPECT_EQ(err.substr(0, err.find('\n') + 1),
                      path("bank/PREGUNTA") + ": record 2: " + c.warning + "\n");
        }
    }
}

TEST_F(BankTool, CheckSumsUpTheWarningsOfASource) {
    write("bank.txt",
          "0|¿LADOS DE UN CUBO?|6\n"
          "0|¿DEDOS DE UNA MANO?|5\n"
          "0|¿QUE CORDILLERA CRUZA CHILE?|LOS ANDES\n"
          "0|¿CON QUE RESPIRAN LOS PECES?|BRANQUIAS|~AGALLAS\n");
    EXPECT_EQ(run({"check", "--strict", path("bank.txt")}), 1);
    EXPECT_EQ(out, path("bank.txt") +
                       ": 4 questions, all fit to play; 4 warnings: 2 answers in figures without "
                       "(EN CIFRAS), 1 answer that begins with an article, 1 near miss that "
                       "scores nothing\n");
    EXPECT_EQ(err.substr(err.rfind('\n', err.size() - 2) + 1),
              path("bank.txt") + ": --strict: 3 warnings need fixing\n");
}

TEST_F(BankTool, ASpreadsheetBuildsTheSameBankAsItsTextForm) {
    write("bank.txt",
          "0|¿CUAL ES LA CAPITAL DE PERU?|LIMA\n"
          "1|DIBUJE UN CUADRADO, ¿CUANTOS LADOS TIENE? (EN CIFRAS)|4\n"
          "0|¿QUE NOMBRE FALTA EN \"LA TOMA DE LA ...\"?|BASTILLA\n"
          "0|¿QUE LETRA TIENE EL ESPAÑOL QUE NO TIENE EL INGLES?|Ñ\n");
    // As a spreadsheet in Spain saves it: semicolons, CR LF, a byte order
    // mark, small letters and accents, a header and padding cells.
    write("bank.csv",
          "\xEF\xBB\xBF"
          "Bandera;Pregunta;Respuesta;Otra;\r\n"
          "0;¿Cuál es la capital de Perú?;Lima;;\r\n"
          "1;Dibuje un cuadrado, ¿cuántos lados tiene? (en cifras);4;~cuatro;\r\n"
          "0;\"¿Qué nombre falta en \"\"La toma de la ...\"\"?\";Bastilla;;\r\n"
          "0;¿Qué letra tiene el español que no tiene el inglés?;ñ;;\r\n"
          ";;;;\r\n");
    ASSERT_EQ(run({"build", path("bank.txt"), path("text")}), 0) << err;
    ASSERT_EQ(run({"build", path("bank.csv"), path("sheet")}), 0) << err;
    EXPECT_EQ(err, path("bank.csv") +
                       ": 1 warning (1 near miss that scores nothing): quizroom-bank check " +
                       path("bank.csv") + " tells them\n");
    for (const char* name : {"NUMMAX", "PREGUNTA"}) {
        EXPECT_EQ(readFile(dir / "sheet" / name), readFile(dir / "text" / name)) << name;
    }
    // No small letter reaches the game from a bank the tool built.
    for (char c : readFile(dir / "sheet" / "PREGUNTA")) {
        const auto code = static_cast<unsigned char>(c);
        EXPECT_FALSE((code >= 'a' && code <= 'z') || (code >= 129 && code <= 164 && code != 165))
            << "code " << static_cast<int>(code);
    }

    write("bad.csv", "FLAG,QUESTION,ANSWER\n0,¿BIEN?,SI\n0,¿QUE \"PAIS\"?,PERU\nX,¿MAL?,NO\n");
    EXPECT_EQ(run({"build", path("bad.csv"), path("bad")}), 1);
    EXPECT_EQ(err, path("bad.csv") +
                       ": row 3: has a quote inside a field: put the whole field in quotes and "
                       "write each quote in it twice (\"\")\n" +
                       path("bad.csv") +
                       ": row 4: the flag must be one digit, not \"X\": write 0 for a normal "
                       "question, 1 to 9 for one that needs paper and pencil\n" +
                       path("bad.csv") + ": 2 problems, no bank written\n");
}

TEST_F(BankTool, TopicsAreListedAndBuiltApart) {
    write("bank.txt",
          "# Un banco de prueba\n"
          "0|¿SIN TEMA?|SI\n"
          "# HISTORIA\n"
          "0|¿H1?|UNO\n"
          "0|¿H2?|DOS\n"
          "# ARTE Y CINE\n"
          "0|¿A1?|UNO\n"
          "# CIENCIA\n"
          "0|¿C1?|UNO\n"
          "# HISTORIA\n"
          "0|¿H3?|TRES\n");
    ASSERT_EQ(run({"topics", path("bank.txt")}), 0) << err;
    EXPECT_EQ(out,
              "(no topic)      1\n"
              "HISTORIA        3\n"
              "ARTE Y CINE     1\n"
              "CIENCIA         1\n"
              "total           6\n");

    // Names are matched in capitals without accents, as the game writes them.
    ASSERT_EQ(run({"build", "--topic", "historia, Arte y cine", path("bank.txt"), path("night")}),
              0)
        << err;
    EXPECT_EQ(out, path("night") + ": 4 questions written\n");
    ASSERT_EQ(run({"dump", path("night")}), 0);
    EXPECT_EQ(out, "0|¿H1?|UNO\n0|¿H2?|DOS\n0|¿A1?|UNO\n0|¿H3?|TRES\n");
    ASSERT_EQ(run({"build", "--topic=CIÉNCIA", path("bank.txt"), path("science")}), 0) << err;
    EXPECT_EQ(out, path("science") + ": 1 question written\n");

    EXPECT_EQ(run({"build", "--topic", "HISTORA", path("bank.txt"), path("none")}), 1);
    EXPECT_EQ(err, path("bank.txt") +
                       ": has no topic \"HISTORA\": its topics are HISTORIA, ARTE Y CINE, "
                       "CIENCIA\n");
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// Other right answers are stored in OTRAS and shown by dump; near misses
// stay in the source. The game takes each record's forms with it.
TEST_F(BankTool, OtherAnswersGoIntoOtrasNearMissesStayInTheSource) {
    write("bank.txt",
          "0|¿QUIEN COMPUSO EL LAGO DE LOS CISNES?|CHAIKOVSKI|Tchaikovsky|~CHAICOVSKI|Chaikovsky\n"
          "0|¿CAPITAL DE ESPAÑA?|MADRID|~MADRIZ\n"
          "0|¿CIUDAD DE LOS SANFERMINES?|PAMPLONA|IRUÑA\n");
    ASSERT_EQ(run({"check", "--strict", path("bank.txt")}), 0) << err;
    ASSERT_EQ(run({"build", path("bank.txt"), path("bank")}), 0) << err;
    EXPECT_EQ(readFile(dir / "bank" / "OTRAS"),
              "1|TCHAIKOVSKY|CHAIKOVSKY\r\n"
              "3|IRU\xA5"
              "A\r\n");
    ASSERT_EQ(run({"check", "--strict", path("bank")}), 0) << err;
    ASSERT_EQ(run({"dump", path("bank")}), 0) << err;
    const std::string dumped =
        "0|¿QUIEN COMPUSO EL LAGO DE LOS CISNES?|CHAIKOVSKI|TCHAIKOVSKY|CHAIKOVSKY\n"
        "0|¿CAPITAL DE ESPAÑA?|MADRID\n"
        "0|¿CIUDAD DE LOS SANFERMINES?|PAMPLONA|IRUÑA\n";
    EXPECT_EQ(out, dumped);
    write("dump.txt", dumped);
    ASSERT_EQ(run({"build", path("dump.txt"), path("again")}), 0) << err;
    for (const char* name : {"NUMMAX", "PREGUNTA", "OTRAS"}) {
        EXPECT_EQ(readFile(dir / "again" / name), readFile(dir / "bank" / name)) << name;
    }

    PosixFileSystem files(path("bank"));
    testing::TestGame t(&files);
    t.game.state.questionsPerPlayer = 3;
    loadQuestions(t.game);
    for (int k = 1; k <= 3; ++k) {
        const std::string& answer = t.game.state.answerPool[k];
        const std::vector<std::string> expected =
            answer == "CHAIKOVSKI" ? std::vector<std::string>{"TCHAIKOVSKY", "CHAIKOVSKY"}
            : answer == "PAMPLONA" ? std::vector<std::string>{"IRU\xA5"
                                                              "A"}
                                   : std::vector<std::string>{};
        EXPECT_EQ(t.game.state.otherPool[k], expected) << answer;
    }

    // A bank built again without forms takes the stale OTRAS away.
    write("plain.txt", "0|¿CAPITAL DE ESPAÑA?|MADRID\n");
    ASSERT_EQ(run({"build", path("plain.txt"), path("bank")}), 0) << err;
    EXPECT_FALSE(fs::exists(dir / "bank" / "OTRAS"));
}

// What the game would read otherwise than it was built is named by check;
// dump shows the bank as the game plays it, and says so too.
TEST_F(BankTool, CheckNamesABankWhoseCountRecordsAndFormsDisagree) {
    using testing::fakeRecord;
    struct Case {
        std::string what;
        std::string count;
        int records;
        std::string extra;   // bytes after the records
        std::string others;  // OTRAS, when not empty
        std::string message;
    };
    const std::string disagree =
        " says 7: the count and the records disagree; build the bank again";
    const Case cases[] = {
        {"records of a larger bank", "7\r\n", 1500, "", "",
         "PREGUNTA: holds 1500 records, " + path("bank/NUMMAX") + disagree},
        {"a part record after them", "7\r\n", 7, "XY", "",
         "PREGUNTA: holds 7 records and 2 bytes, " + path("bank/NUMMAX") + disagree},
        {"a bad line in OTRAS", "7\r\n", 7, "", "1|UNO\r\n2|dos\r\n",
         "OTRAS:2: is not a record number and one to eight forms a player can type, separated by "
         "\"|\": the game passes it over"},
        {"forms beyond the count", "7\r\n", 7, "", "1|UNO\r\n8|OCHO\r\n",
         "OTRAS: gives forms for record 8, beyond the 7 of the bank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "bank");
        std::vector<std::string> records;
        for (int n = 1; n <= c.records; ++n) {
            records.push_back(fakeRecord('0', "P" + std::to_string(n) + "?", "R"));
        }
        records.push_back(c.extra);
        writeBank("bank", c.count, records);
        if (!c.others.empty()) {
            write("bank/OTRAS", c.others);
        }
        EXPECT_EQ(run({"check", path("bank")}), 1);
        EXPECT_EQ(err, path("bank/") + c.message + "\n" + path("bank") + ": 1 problem\n");
        EXPECT_EQ(run({"dump", path("bank")}), 1);
        EXPECT_EQ(err, path("bank/") + c.message + "\n");
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 7);
        EXPECT_EQ(out.substr(0, 12), c.others.empty() ? "0|P1?|R\n0|P2" : "0|P1?|R|UNO\n");
    }
}

// A build killed between its renames left the new records under the old
// count; check finishes the build before it reads the bank.
TEST_F(BankTool, CheckFinishesABuildThatWasKilled) {
    write("small.txt", "0|¿UNA?|SI|VALE\n");
    write("large.txt", "0|¿UNA?|SI\n0|¿DOS?|NO\n0|¿TRES?|SI\n");
    ASSERT_EQ(run({"build", path("small.txt"), path("bank")}), 0) << err;
    ASSERT_EQ(run({"build", path("large.txt"), path("whole")}), 0) << err;
    // What such a build leaves: its plan, the new records in place, the new
    // count still under its temporary name, the old files kept aside.
    const fs::path bank = dir / "bank";
    fs::copy_file(dir / "whole" / "PREGUNTA", bank / "PREGUNTA",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "whole" / "NUMMAX", bank / ".NUMMAX.new-abcdef");
    fs::rename(bank / "OTRAS", bank / ".OTRAS.old-1-0");
    write("bank/.quizroom-build",
          "OTRAS - .OTRAS.old-1-0\n"
          "PREGUNTA .PREGUNTA.new-ghijkl -\n"
          "NUMMAX .NUMMAX.new-abcdef -\n");
    EXPECT_EQ(run({"check", path("bank")}), 0) << err;
    EXPECT_EQ(err, path("bank") + ": a build was cut short: its new bank is now complete\n");
    EXPECT_EQ(out, path("bank") + ": 3 questions, all fit to play\n");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(bank)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"NUMMAX", "PREGUNTA"}));
    // Leftovers of a build killed before it changed anything just go.
    write("bank/.PREGUNTA.new-zzzzzz", "half");
    EXPECT_EQ(run({"build", path("small.txt"), path("bank")}), 0) << err;
    EXPECT_EQ(err, path("bank") + ": a build was cut short: what it left behind is removed\n");
}

// The teacher's spreadsheet, saved by Excel on Windows: Windows-1252, a
// topic row in small letters, a "Tema" column and an "Otra respuesta".
TEST_F(BankTool, ASpreadsheetAsExcelSavesItBuildsWithOneNote) {
    write("historia.csv",
          "Tema;Pregunta;Respuesta;Otra respuesta\r\n"
          "# Historia;;;\r\n"
          ";\xBFPrimer emperador romano?;Augusto;Octavio\r\n"
          ";\xBF"
          "A\xF1o de la toma de la Bastilla? (en cifras);1789;\r\n"
          "Geograf\xED"
          "a;\xBF"
          "Capital de Per\xFA?;Lima;\r\n");
    const std::string note =
        path("historia.csv") +
        ": note: read as Windows-1252, as spreadsheets save CSV on Windows; if a letter comes out "
        "wrong, save the file as UTF-8\n";
    ASSERT_EQ(run({"topics", path("historia.csv")}), 0) << err;
    EXPECT_EQ(out,
              "HISTORIA      2\n"
              "GEOGRAFIA     1\n"
              "total         3\n");
    EXPECT_EQ(err, note);
    ASSERT_EQ(run({"check", "--strict", path("historia.csv")}), 0) << err;
    EXPECT_EQ(err, note);
    ASSERT_EQ(run({"build", "--topic", "Historia", path("historia.csv"), path("bank")}), 0) << err;
    EXPECT_EQ(out, path("bank") + ": 2 questions written\n");
    EXPECT_EQ(err, note);
    ASSERT_EQ(run({"dump", path("bank")}), 0);
    EXPECT_EQ(out,
              "0|¿PRIMER EMPERADOR ROMANO?|AUGUSTO|OCTAVIO\n"
              "0|¿AÑO DE LA TOMA DE LA BASTILLA? (EN CIFRAS)|1789\n");
}

TEST_F(BankTool, CheckReportsEveryProblemOfAStoredBankByRecord) {
    using testing::fakeRecord;
    writeBank("bank", "9\r\n",
              {fakeRecord('0', "BIEN?", "SI"), fakeRecord('0', "", "VACIA"),
               fakeRecord('0', "SIN RESPUESTA?", ""), fakeRecord('0', "RARA?", "A-B"),
               fakeRecord('0',
                          "CON\x07"
                          "CAMPANA?",
                          "SI"),
               fakeRecord('x', "LETRA?", "SI"), fakeRecord('0', "bien?", "OTRA"),
               fakeRecord('0', "OTRA?", "b@c"), fakeRecord('0', "CU\xA0L?", std::string(20, 'Z'))});
    EXPECT_EQ(run({"check", path("bank")}), 1);
    const std::string records = path("bank/PREGUNTA");
    EXPECT_EQ(err, records + ": record 2: the question is empty\n" + records +
                       ": record 3: the answer is empty\n" + records +
                       ": record 4: answer has \"-\", which an answer may not hold: write a "
                       "blank instead\n" +
                       records +
                       ": record 5: question has a control character (\\x07): remove it\n" +
                       records + ": record 6: flag \"x\" is not a digit 0-9\n" + records +
                       ": record 9: question has \"á\", which the game shows as a small letter: "
                       "write A\n" +
                       records + ": record 7: question repeats record 1: \"bien?\"\n" +
                       path("bank") + ": 7 problems\n");
    EXPECT_EQ(out, "");
}

TEST_F(BankTool, CheckAndDumpRefuseBankFilesThatCannotBeRead) {
    using testing::fakeRecord;
    struct Case {
        std::string what;
        std::string count;
        int records;
        std::string message;
    };
    const Case cases[] = {
        {"count without digits", "CIEN\r\n", 3, "NUMMAX: holds no count (digits and a line end)"},
        {"count of none", "0\r\n", 3, "NUMMAX: count 0 is outside 1 to 1500"},
        {"count too big", "1501\r\n", 3, "NUMMAX: count 1501 is outside 1 to 1500"},
        {"records missing", "5\r\n", 3,
         "PREGUNTA: holds 3 whole records, " + path("bank/NUMMAX") + " says 5"},
        {"no count file", "", 3, "NUMMAX: cannot be opened: No such file or directory"},
        {"no records file", "3\r\n", -1, "PREGUNTA: cannot be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "bank");
        std::vector<std::string> records;
        for (int n = 1; n <= c.records; ++n) {
            records.push_back(fakeRecord('0', "P" + std::to_string(n) + "?", "R"));
        }
        writeBank("bank", c.count, records);
        if (c.count.empty()) {
            fs::remove(dir / "bank" / "NUMMAX");
        }
        if (c.records < 0) {
            fs::remove(dir / "bank" / "PREGUNTA");
        }
        EXPECT_EQ(run({"check", path("bank")}), 1);
        EXPECT_EQ(err, path("bank/") + c.message + "\n" + path("bank") + ": 1 problem\n");
        EXPECT_EQ(run({"dump", path("bank")}), 1);
        EXPECT_EQ(err, path("bank/") + c.message + "\n");
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(run({"check", path("nowhere")}), 1);
    EXPECT_EQ(err, path("nowhere") + ": cannot be opened: No such file or directory\n");
}

TEST_F(BankTool, DumpEscapesEveryByteALineCannotHold) {
    using testing::fakeRecord;
    writeBank("bank", "4\r\n",
              {fakeRecord('0', "A|B?", "SI"), fakeRecord('1', "DIBUJE UNA PI@A?", "PI@A"),
               fakeRecord('?', "X?", "Y"),
               fakeRecord('0', "\x1B]0;hola\x07\x1B[2J?", std::string("\r\0", 2))});
    EXPECT_EQ(run({"dump", path("bank")}), 1);
    EXPECT_EQ(out,
              "0|A\\x7CB?|SI\n"
              "1|DIBUJE UNA PIÑA?|PIÑA\n"
              "?|X?|Y\n"
              "0|\\x1B]0;hola\\x07\\x1B[2J?|\\x0D\\x00\n");
    const std::string records = path("bank/PREGUNTA");
    EXPECT_EQ(err, records +
                       ": record 1: has a character a source line cannot hold, written as "
                       "\\x7C\n" +
                       records + ": record 3: flag \"?\" is not a digit 0-9\n" + records +
                       ": record 4: has a character a source line cannot hold, written as "
                       "\\x1B\n");
    for (char c : out) {
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << static_cast<int>(c);
    }
}

TEST_F(BankTool, CommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {{},
         2,
         "quizroom-bank: no command given\nTry 'quizroom-bank --help' for more information.\n"},
        {{"make", "x"}, 2, "quizroom-bank: unknown command \"make\"\nTry"},
        {{"--bogus"}, 2, "quizroom-bank: unknown option \"--bogus\"\nTry"},
        {{"\x1B[2J"}, 2, "quizroom-bank: unknown command \"\\x1B[2J\"\nTry"},
        {{"build", "only-source"}, 2, "quizroom-bank: build needs SOURCE and DIR\nTry"},
        {{"build", "--topic"}, 2, "quizroom-bank: --topic needs a topic's name\nTry"},
        {{"build", "--topic", "A,,B", "s", "d"},
         2,
         "quizroom-bank: --topic needs a topic's name between the commas\nTry"},
        {{"check"}, 2, "quizroom-bank: check needs SOURCE or DIR\nTry"},
        {{"check", "--strict", "a", "b"}, 2, "quizroom-bank: check needs SOURCE or DIR\nTry"},
        {{"check", "--fast", "a"}, 2, "quizroom-bank: unknown option \"--fast\"\nTry"},
        {{"dump", "--strict", "a"}, 2, "quizroom-bank: --strict belongs to check\nTry"},
        {{"check", "--topic", "X", "a"}, 2, "quizroom-bank: --topic belongs to build\nTry"},
        {{"topics"}, 2, "quizroom-bank: topics needs SOURCE\nTry"},
        {{"dump", "a", "b"}, 2, "quizroom-bank: dump needs DIR\nTry"},
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.errStart;
        EXPECT_EQ(err.substr(0, c.errStart.size()), c.errStart);
        // A wrong command line is told in two lines, not with the whole help.
        if (c.status == 2) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        }
    }
    run({"--help"});
    for (const char* piece : {"FLAG|QUESTION|ANSWER|OTHER", "quizroom-bank check [--strict]",
                              "--topic", ".csv", "BANDERA", "(EN CIFRAS)", "1500"}) {
        EXPECT_NE(out.find(piece), std::string::npos) << piece;
    }
}

}  // namespace
}  // namespace qr
