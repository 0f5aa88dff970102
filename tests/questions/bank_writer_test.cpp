#include "questions/tool/bank_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "questions/format/others.h"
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

// A bank as a test writes it: its questions, each answered with the bank's
// letter and its number, and other forms for some of them.
struct TestBank {
    std::vector<BankQuestion> questions;
    OtherForms others;
};

TestBank bankOf(char letter, int count, bool withOthers) {
    TestBank bank;
    for (int n = 1; n <= count; ++n) {
        const std::string answer = std::string(1, letter) + std::to_string(n);
        bank.questions.push_back({'0', "PREGUNTA " + answer + "?", answer});
        if (withOthers && n % 2 == 1) {
            bank.others[n] = {answer + "X"};
        }
    }
    return bank;
}

// What the game would read in the directory now: "old", "new", "none" when
// there is no whole bank, or "mixed: ..." when records, count and forms do
// not belong together. A bank may read as part of itself (a count below its
// records), with or without its forms.
std::string seenBank(const fs::path& dir, char oldLetter, char newLetter) {
    if (!fs::exists(dir / "NUMMAX") || !fs::exists(dir / "PREGUNTA")) {
        return "none";
    }
    const auto count = leadingNumber(readFile(dir / "NUMMAX"));
    const std::string records = readFile(dir / "PREGUNTA");
    if (!count || *count < 1 || records.size() < static_cast<std::size_t>(*count) * kRecordSize) {
        return "mixed: count " + std::to_string(count.value_or(-1)) + ", " +
               std::to_string(records.size() / kRecordSize) + " records";
    }
    char letter = 0;
    for (long n = 1; n <= *count; ++n) {
        QuestionRecord record{};
        std::copy_n(records.begin() + (n - 1) * static_cast<long>(kRecordSize), kRecordSize,
                    record.begin());
        const BankQuestion q = decodeRecord(record);
        if (q.answer != std::string(1, q.answer[0]) + std::to_string(n) ||
            (letter != 0 && q.answer[0] != letter)) {
            return "mixed: record " + std::to_string(n) + " is " + q.answer;
        }
        letter = q.answer[0];
    }
    if (fs::exists(dir / "OTRAS")) {
        for (const auto& [record, forms] : parseOthers(readFile(dir / "OTRAS")).forms) {
            if (forms !=
                std::vector<std::string>{std::string(1, letter) + std::to_string(record) + "X"}) {
                return "mixed: OTRAS gives record " + std::to_string(record) + " " + forms[0];
            }
        }
    }
    return letter == oldLetter ? "old" : letter == newLetter ? "new" : "mixed: a third bank";
}

// The files of a bank whole, as written.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(dir)) {
        files[name] = readFile(dir / name);
    }
    return files;
}

class BankWriter : public ::testing::Test {
  protected:
    std::string write(const TestBank& bank, const WriteFault& fault = {}) const {
        return writeBank(dir.string(), bank.questions, bank.others, fault);
    }
    // The files the new bank has when written whole, in a directory of its own.
    std::map<std::string, std::string> filesWritten(const TestBank& bank) const {
        const fs::path other = root / "whole";
        fs::remove_all(other);
        EXPECT_EQ(writeBank(other.string(), bank.questions, bank.others), "");
        return filesOf(other);
    }

    testing::ScratchDir scratch{"quizroom-writer"};
    fs::path root = scratch.path(), dir = root / "bank";
};

// Old and new banks of each kind: the count grows or shrinks, with and
// without other forms on either side.
struct Change {
    const char* what;
    int oldCount;
    bool oldOthers;
    int newCount;
    bool newOthers;
};
const Change kChanges[] = {
    {"the count grows", 3, true, 5, true}, {"the count shrinks", 5, true, 3, true},
    {"the same count", 4, true, 4, true},  {"other forms come", 5, false, 3, true},
    {"other forms go", 3, true, 5, false}, {"none either side", 5, false, 3, false},
};

// A fault in any step leaves the old bank whole, and says why with the
// system's own words.
TEST_F(BankWriter, AFailureAtAnyStepLeavesTheOldBankAsItWas) {
    const std::map<WriteStep, const char*> file = {
        {WriteStep::writeRecords, "PREGUNTA"}, {WriteStep::writeCount, "NUMMAX"},
        {WriteStep::writeOthers, "OTRAS"},     {WriteStep::writePlan, ".quizroom-build"},
        {WriteStep::removeOthers, "OTRAS"},    {WriteStep::replaceRecords, "PREGUNTA"},
        {WriteStep::replaceCount, "NUMMAX"},   {WriteStep::replaceOthers, "OTRAS"},
    };
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        const TestBank oldBank = bankOf('A', change.oldCount, change.oldOthers);
        const TestBank newBank = bankOf('B', change.newCount, change.newOthers);
        for (const auto& [step, name] : file) {
            SCOPED_TRACE(static_cast<int>(step));
            fs::remove_all(dir);
            ASSERT_EQ(write(oldBank), "");
            const auto before = filesOf(dir);
            int asked = 0;
            const std::string message = write(newBank, [&, step = step](WriteStep s) {
                asked += s == step;
                return s == step ? ENOSPC : 0;
            });
            if (asked == 0) {
                continue;  // a step this change has no need of
            }
            EXPECT_EQ(message, (dir / name).string() +
                                   (step <= WriteStep::writePlan ? ": cannot be written"
                                                                 : ": cannot be replaced") +
                                   ": No space left on device; the old bank is as it was");
            EXPECT_EQ(filesOf(dir), before);
        }
        // Neither a link nor a copy of an old file can be made.
        fs::remove_all(dir);
        ASSERT_EQ(write(oldBank), "");
        const auto before = filesOf(dir);
        EXPECT_EQ(write(newBank,
                        [](WriteStep s) {
                            return s == WriteStep::linkOld || s == WriteStep::copyOld ? EIO : 0;
                        }),
                  (dir / "PREGUNTA").string() +
                      ": cannot be replaced: Input/output error; the old bank is as it was");
        EXPECT_EQ(filesOf(dir), before);
    }
}

// The game may read the bank at any moment of a build: what it finds is
// always one whole bank, the old or the new, at times a part of one or
// without its forms, and never records of one with the count or the forms
// of the other.
TEST_F(BankWriter, EveryMomentOfABuildIsAWholeBank) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        fs::remove_all(dir);
        ASSERT_EQ(write(bankOf('A', change.oldCount, change.oldOthers)), "");
        std::vector<std::string> seen;
        const TestBank newBank = bankOf('B', change.newCount, change.newOthers);
        ASSERT_EQ(write(newBank,
                        [&](WriteStep) {
                            seen.push_back(seenBank(dir, 'A', 'B'));
                            return 0;
                        }),
                  "");
        seen.push_back(seenBank(dir, 'A', 'B'));
        for (const std::string& bank : seen) {
            EXPECT_TRUE(bank == "old" || bank == "new") << bank;
        }
        EXPECT_EQ(seen.front(), "old");
        EXPECT_EQ(filesOf(dir), filesWritten(newBank));
    }
}

// A failed rename puts the old bank back the last step first: the game
// reading the bank while it goes back finds a whole bank at every moment.
TEST_F(BankWriter, EveryMomentOfPuttingBackIsAWholeBank) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        const TestBank oldBank = bankOf('A', change.oldCount, change.oldOthers);
        const auto oldFiles = filesWritten(oldBank);
        for (const WriteStep failing : {WriteStep::removeOthers, WriteStep::replaceRecords,
                                        WriteStep::replaceCount, WriteStep::replaceOthers}) {
            SCOPED_TRACE(static_cast<int>(failing));
            fs::remove_all(dir);
            ASSERT_EQ(write(oldBank), "");
            std::vector<std::string> seen;
            int asked = 0;
            write(bankOf('B', change.newCount, change.newOthers), [&](WriteStep s) {
                if (s == WriteStep::restore) {
                    seen.push_back(seenBank(dir, 'A', 'B'));
                }
                asked += s == failing;
                return s == failing ? ENOSPC : 0;
            });
            if (asked == 0) {
                continue;  // a step this change has no need of
            }
            seen.push_back(seenBank(dir, 'A', 'B'));
            for (const std::string& bank : seen) {
                EXPECT_TRUE(bank == "old" || bank == "new") << bank;
            }
            EXPECT_EQ(filesOf(dir), oldFiles);
        }
    }
}

// A build killed at any step (as by SIGKILL between two renames) leaves a
// whole bank, and the next build or check finishes it, or takes its
// leftovers away when it had not yet begun to change the bank.
TEST_F(BankWriter, ABuildKilledAtAnyStepIsFinishedOrUndoneByTheNext) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        const TestBank oldBank = bankOf('A', change.oldCount, change.oldOthers);
        const TestBank newBank = bankOf('B', change.newCount, change.newOthers);
        const auto oldFiles = filesWritten(oldBank);
        const auto newFiles = filesWritten(newBank);
        for (int killAt = 1;; ++killAt) {
            SCOPED_TRACE("killed at step " + std::to_string(killAt));
            fs::remove_all(dir);
            ASSERT_EQ(write(oldBank), "");
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int steps = 0;
                write(newBank, [&](WriteStep) {
                    if (++steps == killAt) {
                        ::_exit(9);
                    }
                    return 0;
                });
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            const bool killed = WEXITSTATUS(status) == 9;
            const std::string left = seenBank(dir, 'A', 'B');
            EXPECT_TRUE(left == "old" || left == "new") << left;
            const Recovery recovery = recoverBank(dir.string());
            EXPECT_EQ(recovery.failure, "");
            const auto files = filesOf(dir);
            EXPECT_TRUE(files == oldFiles || files == newFiles);
            EXPECT_TRUE(killed || recovery.done.empty()) << recovery.done;
            // Once the plan is written, the new bank is what the build comes to.
            EXPECT_EQ(files == newFiles,
                      recovery.done.find("now complete") != std::string::npos || !killed)
                << recovery.done;
            EXPECT_EQ(recoverBank(dir.string()).done, "") << "nothing left for a second time";
            if (!killed) {
                break;
            }
        }
    }
}

// Builds into one directory at once take turns: each ends with its own
// bank whole, and the last one stands.
TEST_F(BankWriter, BuildsAtOnceTakeTurns) {
    const TestBank small = bankOf('A', 7, true);
    const TestBank large = bankOf('B', 1500, false);
    const auto smallFiles = filesWritten(small);
    const auto largeFiles = filesWritten(large);
    for (int round = 0; round < 15; ++round) {
        fs::remove_all(dir);
        ASSERT_EQ(write(round % 2 ? small : large), "");
        std::vector<pid_t> children;
        for (const TestBank* bank : {&small, &large}) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::_exit(write(*bank).empty() ? 0 : 1);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const auto files = filesOf(dir);
        EXPECT_TRUE(files == smallFiles || files == largeFiles) << "round " << round;
    }
}

TEST_F(BankWriter, ABankIsReplacedWholeEvenWhereLinksCannotBeMade) {
    const auto noLinks = [](WriteStep step) { return step == WriteStep::linkOld ? EPERM : 0; };
    ASSERT_EQ(write(bankOf('A', 2, true)), "");
    const TestBank newBank = bankOf('B', 3, true);
    ASSERT_EQ(write(newBank, noLinks), "");
    EXPECT_EQ(filesOf(dir), filesWritten(newBank));
    // Put back from the copies when the count cannot follow.
    const auto before = filesOf(dir);
    EXPECT_NE(
        write(bankOf('A', 5, false),
              [&](WriteStep step) {
                  return noLinks(step) != 0 ? EPERM : step == WriteStep::replaceCount ? EIO : 0;
              }),
        "");
    EXPECT_EQ(filesOf(dir), before);
}

TEST_F(BankWriter, WhatCannotBePutBackIsSaidAndLeftForTheNextCheckToPutBack) {
    const TestBank oldBank = bankOf('A', 2, true);
    ASSERT_EQ(write(oldBank), "");
    const auto before = filesOf(dir);
    const std::string message = write(bankOf('B', 4, true), [](WriteStep step) {
        return step == WriteStep::replaceCount || step == WriteStep::restore ? EIO : 0;
    });
    EXPECT_EQ(message, (dir / "NUMMAX").string() +
                           ": cannot be replaced: Input/output error; the old bank could not be "
                           "put back either (Input/output error): quizroom-bank check " +
                           dir.string() + " puts it back once that is mended");
    EXPECT_EQ(seenBank(dir, 'A', 'B'), "new") << "the new records under the old count";
    const Recovery recovery = recoverBank(dir.string());
    EXPECT_EQ(recovery.done, dir.string() + ": a build was cut short: the old bank is put back");
    EXPECT_EQ(filesOf(dir), before);
}

TEST_F(BankWriter, ABuildWithoutOtherFormsRemovesAStaleOtras) {
    ASSERT_EQ(write(bankOf('A', 3, true)), "");
    EXPECT_TRUE(fs::exists(dir / "OTRAS"));
    ASSERT_EQ(write(bankOf('B', 3, false)), "");
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"NUMMAX", "PREGUNTA"}));
    ASSERT_EQ(write(bankOf('A', 3, true)), "");
    EXPECT_EQ(readFile(dir / "OTRAS"), "1|A1X\r\n3|A3X\r\n");
}

// The directories a failed first build made go again, down to the first
// that was there already.
TEST_F(BankWriter, AFirstBankThatFailsLeavesNothingBehind) {
    const fs::path deep = dir / "a" / "b";
    fs::create_directory(dir);
    for (const WriteStep step : {WriteStep::writeRecords, WriteStep::replaceCount}) {
        EXPECT_NE(writeBank(deep.string(), bankOf('A', 2, true).questions, {},
                            [&](WriteStep s) { return s == step ? ENOSPC : 0; }),
                  "");
        EXPECT_TRUE(namesIn(dir).empty());
    }
}

// Real failures, without a seam: a directory where a file or the bank's
// directory should be, a link to nowhere.
TEST_F(BankWriter, WhatIsInTheWayIsToldBeforeAnythingChanges) {
    ASSERT_EQ(write(bankOf('A', 1, false)), "");
    const auto before = filesOf(dir);
    fs::create_directories(root / "OTRAS" / "inside");
    fs::rename(root / "OTRAS", dir / "OTRAS");
    EXPECT_EQ(write(bankOf('B', 2, false)),
              (dir / "OTRAS").string() +
                  ": cannot be replaced: Is a directory; move it away, the old bank is as it was");
    fs::remove_all(dir / "OTRAS");
    EXPECT_EQ(filesOf(dir), before);

    // A FIFO in the count's place is replaced, never read (which would wait
    // for a writer for ever).
    fs::remove(dir / "NUMMAX");
    ASSERT_EQ(::mkfifo((dir / "NUMMAX").c_str(), 0644), 0);
    EXPECT_EQ(write(bankOf('B', 2, false)), "");
    EXPECT_EQ(seenBank(dir, 'A', 'B'), "new");

    std::ofstream(root / "file") << "x";
    EXPECT_EQ(writeBank((root / "file" / "bank").string(), {}, {}),
              (root / "file" / "bank").string() + ": cannot be made: Not a directory");

    fs::create_directory_symlink(root / "gone", root / "link");
    EXPECT_EQ(writeBank((root / "link").string(), bankOf('A', 1, false).questions, {}),
              (root / "link").string() + ": is a symbolic link to " + (root / "gone").string() +
                  ", which does not exist: make that directory, or name another");
    EXPECT_EQ(writeBank((root / "link" / "deeper").string(), bankOf('A', 1, false).questions, {}),
              (root / "link").string() + ": is a symbolic link to " + (root / "gone").string() +
                  ", which does not exist: make that directory, or name another");
    EXPECT_FALSE(fs::exists(root / "gone"));
}

}  // namespace
}  // namespace qr
