#include "questions/platform/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "questions/format/files.h"
#include "support/fake_files.h"
#include "support/scratch_dir.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

// A fresh directory for each test, removed afterwards.
class PosixFiles : public ::testing::Test {
  protected:
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string records(int count) const {
        std::string out;
        for (int n = 1; n <= count; ++n) {
            out += testing::fakeRecord('0', "PREGUNTA " + std::to_string(n) + "?",
                                       "R" + std::to_string(n));
        }
        return out;
    }
    static std::string text(const QuestionRecord& record, std::size_t from, std::size_t length) {
        return std::string(record.begin() + static_cast<long>(from),
                           record.begin() + static_cast<long>(from + length));
    }

    testing::ScratchDir scratch{"quizroom-files"};
    fs::path dir = scratch.path();
};

TEST_F(PosixFiles, DriveAIsTheBankDirectoryOtherDrivesAreEmptyPathsAreThemselves) {
    const PosixFileSystem files("/opt/bank");
    const std::pair<std::string, std::string> cases[] = {
        {"A:NUMMAX", "/opt/bank/NUMMAX"},
        {"a:PREGUNTA", "/opt/bank/PREGUNTA"},
        {"A:sub/NUMMAX", "/opt/bank/sub/NUMMAX"},
        {"/srv/quiz/NUMMAX", "/srv/quiz/NUMMAX"},
        {"quiz/NUMMAX", "quiz/NUMMAX"},
        {"NUMMAX", "NUMMAX"},
        {"B:NUMMAX", ""},
        {"C:PREGUNTA", ""},
        {"", ""},
    };
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(files.resolve(name), path) << "name \"" << name << "\"";
    }
    EXPECT_EQ(PosixFileSystem("").resolve("A:NUMMAX"), "NUMMAX");
}

TEST_F(PosixFiles, APrefixNamingTheBanksDirectoryWithoutItsSlashIsCaught) {
    // bank/ holds a bank; near/ holds one too, and so does the file pair
    // "nearNUMMAX" beside it, so "near" stands as given; empty/ holds none.
    fs::create_directories(dir / "bank");
    fs::create_directories(dir / "near");
    fs::create_directories(dir / "empty");
    write("bank/NUMMAX", "1\n");
    write("near/NUMMAX", "1\n");
    write("nearNUMMAX", "1\n");
    write("plain", "not a directory\n");
    const std::string d = dir.string() + "/";
    const PosixFileSystem files(dir.string());  // drive A: is the test's directory
    const std::pair<std::string, std::string> cases[] = {
        {d + "bank", d + "bank/"},
        {d + "bank/", ""},
        {d + "bank//", ""},
        {d + "near", ""},
        {d + "empty", ""},
        {d + "plain", ""},
        {d + "missing", ""},
        {"A:", ""},             // the drive itself: its files are A:NUMMAX
        {"A:bank", "A:bank/"},  // a directory on the drive
        {"B:", ""},
        {"", ""},
    };
    for (const auto& [prefix, meant] : cases) {
        EXPECT_EQ(files.directoryMeant(prefix), meant) << "prefix \"" << prefix << "\"";
    }
}

TEST_F(PosixFiles, ReadsTheCountAndRecordsOfABankOnDriveAAndUnderAPrefix) {
    write("NUMMAX", "  3\r\n");
    write("PREGUNTA", records(3) + "PARTIAL");
    PosixFileSystem files(dir.string());
    for (const std::string& prefix : {std::string("A:"), dir.string() + "/"}) {
        SCOPED_TRACE(prefix);
        auto count = files.open(prefix + "NUMMAX");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->readNumber(), 3);
        EXPECT_EQ(count->readNumber(), 3) << "read again from the start";

        auto bank = files.open(prefix + "PREGUNTA");
        ASSERT_NE(bank, nullptr);
        const auto third = bank->readRecord(3);
        ASSERT_TRUE(third);
        EXPECT_EQ(text(*third, 0, 14), "0 PREGUNTA 3? ");
        EXPECT_EQ(text(*third, 82, 20), "R3" + std::string(18, ' '));
        const auto first = bank->readRecord(1);
        ASSERT_TRUE(first);
        EXPECT_EQ(text(*first, 0, 13), "0 PREGUNTA 1?");
        EXPECT_FALSE(bank->readRecord(4)) << "a part record is no record";
        EXPECT_FALSE(bank->readRecord(5));
        EXPECT_FALSE(bank->readRecord(0));
        EXPECT_FALSE(bank->readRecord(-1));
        EXPECT_TRUE(bank->readRecord(2)) << "a failure does not spoil the next read";
    }
}

TEST_F(PosixFiles, OnlyReadableRegularFilesOpen) {
    write("EMPTY", "");
    fs::create_directory(dir / "FOLDER");
    ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
    write("LOCKED", "5\n");
    fs::permissions(dir / "LOCKED", fs::perms::none);
    PosixFileSystem files(dir.string());

    EXPECT_EQ(files.open("A:MISSING"), nullptr);
    EXPECT_EQ(files.open("A:FOLDER"), nullptr);
    EXPECT_EQ(files.open("A:PIPE"), nullptr) << "a FIFO must neither open nor block";
    EXPECT_EQ(files.open("/dev/zero"), nullptr);
    EXPECT_EQ(files.open("B:EMPTY"), nullptr);
    if (::geteuid() != 0) {
        EXPECT_EQ(files.open("A:LOCKED"), nullptr);
    }
    auto empty = files.open("A:EMPTY");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->readNumber());
    EXPECT_FALSE(empty->readRecord(1));
}

TEST_F(PosixFiles, ReadsTheOtherFormsOfOtrasAndRefusesAFileFarTooLarge) {
    write("OTRAS", "734|TCHAIKOVSKY|CHAIKOVSKY\r\nbad line\n2|EEUU");
    PosixFileSystem files(dir.string());
    auto others = files.open("A:OTRAS");
    ASSERT_NE(others, nullptr);
    const OtherForms expected = {{2, {"EEUU"}}, {734, {"TCHAIKOVSKY", "CHAIKOVSKY"}}};
    EXPECT_EQ(others->readOthers(), expected);
    EXPECT_EQ(others->readOthers(), expected) << "read again from the start";

    // Past any OTRAS a bank can have: refused rather than read whole.
    write("OTRAS", "1|UNO\r\n" + std::string(kLargestOthers, 'X'));
    auto large = files.open("A:OTRAS");
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(large->readOthers());
    write("OTRAS", std::string(kLargestOthers - 7, '\n') + "1|UNO\r\n");
    EXPECT_EQ(files.open("A:OTRAS")->readOthers(), (OtherForms{{1, {"UNO"}}}));
}

// The bank tool reads a stored OTRAS with the game's limit: one byte over it
// is refused whole, with its reason, even where what fits would parse.
TEST_F(PosixFiles, TheToolTakesAnOtrasUpToTheLimitAndRefusesOneByteMore) {
    write("NUMMAX", "1\r\n");
    write("PREGUNTA", records(1));
    const std::string good = "1|UNO\r\n";
    struct Case {
        std::size_t size;
        OtherForms others;
        std::string disagreement;  // the one the tool says
    };
    const std::string over =
        "is far larger than any OTRAS: the game plays without its other answers";
    const std::string passed = "OTRAS:2: is not a record number";
    const Case cases[] = {
        {kLargestOthers, {{1, {"UNO"}}}, passed},
        {kLargestOthers + 1, {}, over},
        {kLargestOthers + 2, {}, over},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("OTRAS of " + std::to_string(c.size) + " bytes");
        // One good line, then one long bad line up to the size.
        write("OTRAS", good + std::string(c.size - good.size(), '#'));
        ASSERT_EQ(fs::file_size(dir / "OTRAS"), c.size);
        const StoredBank bank = readStoredBank(dir.string());
        EXPECT_TRUE(bank.failures.empty());
        EXPECT_EQ(bank.others, c.others);
        ASSERT_EQ(bank.disagreements.size(), 1u);
        EXPECT_NE(bank.disagreements[0].find(c.disagreement), std::string::npos)
            << bank.disagreements[0];
    }
}

TEST_F(PosixFiles, ARetryAfterAFailedReadSeesAFileReplacedMeanwhile) {
    write("PREGUNTA", records(2));
    PosixFileSystem files(dir.string());
    auto bank = files.open("A:PREGUNTA");
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(bank->readRecord(5));
    // The player puts a complete bank in place the way tools do: a new file
    // renamed over the old one.
    write("PREGUNTA.new", records(6));
    fs::rename(dir / "PREGUNTA.new", dir / "PREGUNTA");
    const auto fifth = bank->readRecord(5);
    ASSERT_TRUE(fifth);
    EXPECT_EQ(text(*fifth, 0, 13), "0 PREGUNTA 5?");

    fs::remove(dir / "PREGUNTA");
    EXPECT_TRUE(bank->readRecord(6)) << "an open file stays readable while nothing fails";
    EXPECT_FALSE(bank->readRecord(7));
    EXPECT_FALSE(bank->readRecord(1)) << "after a failure the file is looked for again";
}

TEST_F(PosixFiles, TheBundledBankIsBesideTheProgramOrWhereTheInstallPutsIt) {
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "apps");
    EXPECT_EQ(findBundledBank((dir / "bin" / "quizroom").string()), installedBankDirectory());
    fs::create_directories(dir / "share" / "quizroom");
    EXPECT_EQ(findBundledBank((dir / "bin" / "quizroom").string()),
              (dir / "share" / "quizroom").string());
    EXPECT_EQ(findBundledBank((dir / "apps" / "quizroom").string()),
              (dir / "share" / "quizroom").string());
    EXPECT_EQ(findBundledBank(""), installedBankDirectory());
    EXPECT_FALSE(installedBankDirectory().empty());
    EXPECT_EQ(fs::path(runningExecutable()).filename(), "bank_file_tests");
}

}  // namespace
}  // namespace qr
