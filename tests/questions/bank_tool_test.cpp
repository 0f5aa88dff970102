#include "questions/bank_tool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "questions/bank_source.h"
#include "questions/loading.h"
#include "questions/posix_files.h"
#include "support/fake_files.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tool run in-process in a fresh directory.
class BankTool : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quizroom-bank-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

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

    fs::path dir;
    std::string out, err;
};

TEST_F(BankTool, BuildCheckAndDumpRoundTripTheFixtureBank) {
    const std::string source = QUIZROOM_FIXTURES "/bank15.txt";
    ASSERT_EQ(run({"build", source, path("bank")}), 0) << err;
    EXPECT_EQ(out, path("bank") + ": 18 questions written\n");
    EXPECT_EQ(readFile(dir / "bank" / "NUMMAX"), "18\r\n");
    EXPECT_EQ(fs::file_size(dir / "bank" / "PREGUNTA"), 18 * kRecordSize);
    const std::string sixth =
        readFile(dir / "bank" / "PREGUNTA").substr(kRecordSize * 5, kRecordSize);
    EXPECT_EQ(sixth, testing::fakeRecord('0',
                                         "\xA8"
                                         "CUANTAS PATAS TIENE UNA ARA@A?",
                                         "8"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "bank"), fs::directory_iterator()), 2)
        << "no temporary files left";

    ASSERT_EQ(run({"check", path("bank")}), 0) << err;
    EXPECT_EQ(out, path("bank") + ": 18 questions, all fit to play\n");
    EXPECT_EQ(err, "");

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
    for (const BankQuestion& q :
         parseBankSource(readFile(QUIZROOM_FIXTURES "/bank15.txt")).questions) {
        fixture[std::string(1, q.flag) + " " + q.question] = q.answer;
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
          "7|¿BIEN?|NO\n"
          "0|¿CUANTO ES 2+2?|CUATRO.\n");
    write("bank/NUMMAX", "1\r\n");  // an older bank stays as it was
    EXPECT_EQ(run({"build", path("bad.txt"), path("bank")}), 1);
    const std::string src = path("bad.txt");
    EXPECT_EQ(err, src + ":3: expected FLAG|QUESTION|ANSWER, found 2 fields\n" + src +
                       ":5: answer has a character that cannot be typed (code 46, \".\")\n" + src +
                       ":4: question repeats line 2: \"¿BIEN?\"\n" + src +
                       ": 3 problems, no bank written\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(readFile(dir / "bank" / "NUMMAX"), "1\r\n");
    EXPECT_FALSE(fs::exists(dir / "bank" / "PREGUNTA"));

    EXPECT_EQ(run({"build", path("missing.txt"), path("other")}), 1);
    EXPECT_EQ(err, path("missing.txt") + ": cannot be read\n");
    EXPECT_FALSE(fs::exists(dir / "other"));

    write("empty.txt", "# NADA\n");
    EXPECT_EQ(run({"build", path("empty.txt"), path("other")}), 1);
    EXPECT_EQ(err, path("empty.txt") + ": no questions\n" + path("empty.txt") +
                       ": 1 problem, no bank written\n");

    write("good.txt", "0|¿BIEN?|SI\n");
    write("file", "");
    EXPECT_EQ(run({"build", path("good.txt"), path("file/bank")}), 1);
    EXPECT_NE(err.find(path("file/bank")), std::string::npos) << err;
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
               fakeRecord('0', "OTRA?", "b@c"), fakeRecord('0', "ULTIMA?", std::string(20, 'Z'))});
    EXPECT_EQ(run({"check", path("bank")}), 1);
    const std::string records = path("bank/PREGUNTA");
    EXPECT_EQ(
        err,
        records + ": record 2: question is empty\n" + records + ": record 3: answer is empty\n" +
            records + ": record 4: answer has a character that cannot be typed (code 45, \"-\")\n" +
            records + ": record 5: question has a character that cannot be shown (code 7)\n" +
            records + ": record 6: flag \"x\" is not a digit 0-9\n" + records +
            ": record 7: question repeats record 1: \"bien?\"\n" + path("bank") + ": 6 problems\n");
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
        {"no count file", "", 3, "NUMMAX: cannot be opened"},
        {"no records file", "3\r\n", -1, "PREGUNTA: cannot be opened"},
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
}

TEST_F(BankTool, DumpWritesEveryRecordAndFlagsThoseNoSourceLineCanHold) {
    using testing::fakeRecord;
    writeBank("bank", "3\r\n",
              {fakeRecord('0', "A|B?", "SI"), fakeRecord('1', "DIBUJE UNA PI@A?", "PI@A"),
               fakeRecord('?', "X?", "Y")});
    EXPECT_EQ(run({"dump", path("bank")}), 1);
    EXPECT_EQ(out, "0|A|B?|SI\n1|DIBUJE UNA PIÑA?|PIÑA\n?|X?|Y\n");
    EXPECT_EQ(err, path("bank/PREGUNTA") +
                       ": record 1: has a character a source line cannot hold (code 124)\n" +
                       path("bank/PREGUNTA") + ": record 3: flag \"?\" is not a digit 0-9\n");
}

TEST_F(BankTool, CommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {{}, 2, "quizroom-bank: no command given\nusage: quizroom-bank build SOURCE DIR"},
        {{"make", "x"}, 2, "quizroom-bank: unknown command \"make\"\nusage:"},
        {{"build", "only-source"}, 2, "quizroom-bank: build needs SOURCE and DIR\nusage:"},
        {{"check"}, 2, "quizroom-bank: check needs DIR\nusage:"},
        {{"dump", "a", "b"}, 2, "quizroom-bank: dump needs DIR\nusage:"},
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.errStart;
        EXPECT_EQ(err.substr(0, c.errStart.size()), c.errStart);
    }
    run({"--help"});
    for (const char* piece :
         {"FLAG|QUESTION|ANSWER", "quizroom-bank check DIR", "\"@\"", "1500", "102-byte"}) {
        EXPECT_NE(out.find(piece), std::string::npos) << piece;
    }
}

}  // namespace
}  // namespace qr
