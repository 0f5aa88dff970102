#include "questions/tool/bank_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/bank_files.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

const std::vector<BankQuestion> kOld = {{'0', "VIEJA?", "SI"}};
const std::vector<BankQuestion> kNew = {{'0', "NUEVA?", "SI"}, {'1', "OTRA?", "NO"}};

class BankWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quizroom-writer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_EQ(writeBank(dir.string(), kOld), "");
        oldCount = readFile(dir / "NUMMAX");
        oldRecords = readFile(dir / "PREGUNTA");
    }
    void TearDown() override { fs::remove_all(dir); }

    void expectOldBank() const {
        EXPECT_EQ(readFile(dir / "NUMMAX"), oldCount);
        EXPECT_EQ(readFile(dir / "PREGUNTA"), oldRecords);
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"NUMMAX", "PREGUNTA"}));
    }

    fs::path dir;
    std::string oldCount, oldRecords;
};

// A fault in any step leaves the old bank whole, and says why with the
// system's own words.
TEST_F(BankWriter, AFailureAtAnyStepLeavesTheOldBankAsItWas) {
    struct Case {
        std::set<WriteStep> failing;
        std::string message;
    };
    const std::string count = (dir / "NUMMAX").string();
    const std::string records = (dir / "PREGUNTA").string();
    const Case cases[] = {
        {{WriteStep::writeRecords},
         records + ": cannot be written: No space left on device; the old bank is as it was"},
        {{WriteStep::writeCount},
         count + ": cannot be written: No space left on device; the old bank is as it was"},
        {{WriteStep::linkOldRecords, WriteStep::moveOldRecords},
         records + ": cannot be replaced: No space left on device; the old bank is as it was"},
        {{WriteStep::replaceRecords},
         records + ": cannot be replaced: No space left on device; the old bank is as it was"},
        // The records already replaced are put back, from the link or from the rename.
        {{WriteStep::replaceCount},
         count + ": cannot be replaced: No space left on device; the old bank is as it was"},
        {{WriteStep::linkOldRecords, WriteStep::replaceCount},
         count + ": cannot be replaced: No space left on device; the old bank is as it was"},
        {{WriteStep::linkOldRecords, WriteStep::replaceRecords},
         records + ": cannot be replaced: No space left on device; the old bank is as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string message = writeBank(
            dir.string(), kNew, [&](WriteStep step) { return c.failing.count(step) ? ENOSPC : 0; });
        EXPECT_EQ(message, c.message);
        expectOldBank();
    }
}

TEST_F(BankWriter, ABankIsReplacedWholeEvenWhereLinksCannotBeMade) {
    for (bool links : {true, false}) {
        ASSERT_EQ(writeBank(dir.string(), links ? kNew : kOld,
                            [&](WriteStep step) {
                                return !links && step == WriteStep::linkOldRecords ? EPERM : 0;
                            }),
                  "");
        EXPECT_EQ(readFile(dir / "NUMMAX"), links ? "2\r\n" : "1\r\n");
        EXPECT_EQ(readFile(dir / "PREGUNTA").size(), (links ? 2u : 1u) * kRecordSize);
        EXPECT_EQ(namesIn(dir), (std::set<std::string>{"NUMMAX", "PREGUNTA"}));
    }
}

TEST_F(BankWriter, WhatCannotBePutBackIsSaidAndKept) {
    const std::string message = writeBank(dir.string(), kNew, [](WriteStep step) {
        return step == WriteStep::replaceCount ? EIO : step == WriteStep::restoreRecords ? EIO : 0;
    });
    EXPECT_EQ(message, (dir / "NUMMAX").string() +
                           ": cannot be replaced: Input/output error; the old records could not "
                           "be put back either: they are in " +
                           (dir / ".PREGUNTA.old").string());
    EXPECT_EQ(readFile(dir / ".PREGUNTA.old"), oldRecords);
    EXPECT_EQ(readFile(dir / "NUMMAX"), oldCount);
}

TEST_F(BankWriter, AFirstBankThatFailsLeavesNothingBehind) {
    const fs::path fresh = dir / "fresh";
    EXPECT_NE(writeBank(fresh.string(), kNew,
                        [](WriteStep step) { return step == WriteStep::replaceCount ? EIO : 0; }),
              "");
    EXPECT_TRUE(namesIn(fresh).empty());
}

// Real failures, without a seam: a directory where a file or the bank's
// directory should be.
TEST_F(BankWriter, ADirectoryInTheWayIsRefusedBeforeAnythingChanges) {
    fs::remove(dir / "NUMMAX");
    fs::create_directories(dir / "NUMMAX" / "inside");
    EXPECT_EQ(writeBank(dir.string(), kNew),
              (dir / "NUMMAX").string() +
                  ": cannot be replaced: Is a directory; move it away, the old bank is as it was");
    EXPECT_EQ(readFile(dir / "PREGUNTA"), oldRecords);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"NUMMAX", "PREGUNTA"}));

    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(writeBank((dir / "file" / "bank").string(), kNew),
              (dir / "file" / "bank").string() + ": cannot be made: Not a directory");
}

}  // namespace
}  // namespace qr
