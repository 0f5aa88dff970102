// Builds and checks of one bank take turns through the directory's lock: one
// that finds the lock held says so at once, names the holder, waits for a
// bounded time (counted here by the pauses it asks for, not by the clock)
// and then gives up having changed nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "questions/tool/bank_tool.h"
#include "questions/tool/bank_writer.h"
#include "support/bank_files.h"

namespace qr {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

using testing::contentsOf;

// Gives each test a bank of three questions and a LockWait whose callbacks record instead of
// sleeping: notices go to told, the pauses asked for to pauses, so a wait of seconds costs no
// time. A test takes the lock with hold(), runs a build or check in the same process, and steers
// it while it waits through onTell and onPause, which run inside that call and may release the
// lock or swap the directory.
class LockedBank : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = root / "bank";
        ASSERT_EQ(writeBank(dir.string(), letteredQuestions('A', 3), {}), "");
        wait.limit = seconds(3);
        wait.tell = [this](const std::string& text) {
            told.push_back(text);
            if (onTell) {
                onTell();
            }
        };
        // The pause is recorded before the hook runs, so onPause sees the current pause already
        // counted. Nothing sleeps here.
        wait.pause = [this](milliseconds pause) {
            pauses.push_back(pause);
            if (onPause) {
                onPause();
            }
        };
    }
    void TearDown() override { letGo(); }
    // The lock taken as another build would, on a description of its own.
    void hold() {
        // flock() locks belong to the open file description, not to the process. A second open()
        // of the directory therefore conflicts with this one even within the same process, which
        // lets a test be both holder and waiter.
        held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // LOCK_NB makes an unexpected holder fail the test at once instead of hanging it.
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    }
    void letGo() {
        if (held >= 0) {
            ::close(held);
            // Resetting to -1 lets TearDown call letGo() again after a test already has. Without
            // it the second close() could hit an unrelated descriptor that reused the number.
            held = -1;
        }
    }
    milliseconds waited() const {
        milliseconds sum{0};
        for (const milliseconds p : pauses) {
            sum += p;
        }
        return sum;
    }
    // Gives recoverBank something to recover. Without a leftover a check returns without asking
    // for the lock, and the tests of a waiting check would prove nothing.
    void leaveLeftover() const { std::ofstream(dir / ".PREGUNTA.new-abc123") << "half"; }
    // The holder the messages should name is this very process, since hold() runs in it.
    std::string process() const { return "process " + std::to_string(::getpid()); }

    testing::ScratchDir scratch{"quizroom-locked"};
    // Members are initialised in the order declared, so scratch must stay above root. dir stays
    // empty until SetUp.
    fs::path root = scratch.path(), dir;
    int held = -1;
    LockWait wait;
    std::vector<std::string> told;
    std::vector<milliseconds> pauses;
    // Both are empty unless a test sets them, and calling an empty std::function throws, hence the
    // checks in the callbacks.
    std::function<void()> onTell, onPause;
};

TEST_F(LockedBank, AHeldBankIsToldAtOnceAndWaitedForABoundedTime) {
    leaveLeftover();
    hold();
    const auto before = contentsOf(dir);
    const std::string waiting = dir.string() + ": another build or check holds this bank (" +
                                process() + "); waiting for it, at most 3 seconds";
    const std::string gaveUp = dir.string() +
                               ": another build or check still holds this bank after 3 seconds (" +
                               process() +
                               "); nothing is changed: try again once it ends, or wait longer "
                               "with --wait SECONDS";
    // Told before the first pause, not after.
    onPause = [&] { EXPECT_EQ(told.size(), 1U); };
    EXPECT_EQ(recoverBank(dir.string(), wait).failure, gaveUp);
    EXPECT_EQ(told, std::vector<std::string>{waiting});
    // The pauses must add up to the limit exactly: a last pause that overshot the 3 seconds would
    // fail here. With none longer than a second, there are at least three.
    EXPECT_EQ(waited(), seconds(3));
    EXPECT_LE(pauses.size(), 20U) << "a wait that wakes up seldom";
    for (const milliseconds p : pauses) {
        EXPECT_LE(p, seconds(1));
    }
    EXPECT_EQ(contentsOf(dir), before);

    // Both records are cleared so that the build's single notice and its own 3 seconds are
    // measured apart from the check's.
    told.clear();
    pauses.clear();
    EXPECT_EQ(writeBank(dir.string(), letteredQuestions('B', 5), {}, {}, wait), gaveUp);
    EXPECT_EQ(told, std::vector<std::string>{waiting});
    EXPECT_EQ(waited(), seconds(3));
    EXPECT_EQ(contentsOf(dir), before);

    // No wait at all: the refusal at once, nothing told before it.
    told.clear();
    pauses.clear();
    wait.limit = seconds(0);
    EXPECT_EQ(writeBank(dir.string(), letteredQuestions('B', 5), {}, {}, wait),
              dir.string() + ": another build or check still holds this bank after 0 seconds (" +
                  process() +
                  "); nothing is changed: try again once it ends, or wait longer with --wait "
                  "SECONDS");
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(LockedBank, ACheckWithNothingToRecoverNeedsNoLock) {
    hold();
    const Recovery recovery = recoverBank(dir.string(), wait);
    EXPECT_EQ(recovery.done, "");
    EXPECT_EQ(recovery.failure, "");
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(LockedBank, TheWaitEndsWhenTheHolderLetsGo) {
    hold();
    onPause = [&] {
        // Released during the third pause, the lock must be found free at the next try: one
        // notice, three pauses, and then the build goes through with its count of 5.
        if (pauses.size() == 3) {
            letGo();
        }
    };
    EXPECT_EQ(writeBank(dir.string(), letteredQuestions('B', 5), {}, {}, wait), "");
    EXPECT_EQ(told.size(), 1U);
    EXPECT_EQ(pauses.size(), 3U);
    EXPECT_EQ(readFile(dir / "NUMMAX"), "5\r\n");
}

// A holder stopped with Ctrl-Z holds the lock until it goes on: the message
// says so.
TEST_F(LockedBank, AStoppedHolderIsNamedAsStopped) {
    leaveLeftover();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            ::_exit(1);
        }
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid() return when the child stops, not only when it ends. The child
    // locks before it raises SIGSTOP, so from here on the lock is surely held. A child that failed
    // to lock exits instead and fails the next assertion.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    wait.limit = seconds(0);
    EXPECT_EQ(recoverBank(dir.string(), wait).failure,
              dir.string() +
                  ": another build or check still holds this bank after 0 seconds "
                  "(process " +
                  std::to_string(child) +
                  ", stopped); nothing is changed: try again once it ends, or wait longer with "
                  "--wait SECONDS");
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(fs::exists(dir / ".PREGUNTA.new-abc123"));
}

// The directory removed and made again (a failed first build does so) while
// this build waited: the lock it got is on a directory no longer there, and
// it writes into the one that is.
TEST_F(LockedBank, ADirectoryReplacedDuringTheWaitIsOpenedAgain) {
    hold();
    const fs::path moved = root / "moved";
    // Runs once the build has found the lock held. The held descriptor follows the renamed
    // directory, so letGo() frees the lock on the moved one, while the path now names a new, empty
    // directory.
    onTell = [&] {
        fs::rename(dir, moved);
        fs::create_directory(dir);
        letGo();
    };
    // Taken before the build, because onTell moves these files away under the same path's name.
    const auto before = contentsOf(dir);
    EXPECT_EQ(writeBank(dir.string(), letteredQuestions('B', 5), {}, {}, wait), "");
    EXPECT_EQ(readFile(dir / "NUMMAX"), "5\r\n");
    EXPECT_EQ(contentsOf(moved), before) << "the old directory was written into";
}

// The tool's side: --wait, and the notices on its error output.
TEST_F(LockedBank, TheToolWaitsAsLongAsToldAndSaysWhy) {
    const auto run = [](const std::vector<std::string>& arguments, std::string& err) {
        std::ostringstream o, e;
        const int status = runBankTool(arguments, o, e);
        err = e.str();
        return status;
    };
    std::string err;
    // Each row needs at least two arguments, as the trace below prints the second. 86401 is one
    // past the top of the range, and the twenty nines overflow a 64-bit integer, so they must be
    // refused rather than wrapped.
    const struct {
        std::vector<std::string> arguments;
        const char* told;  // the first line of the error output
    } refused[] = {
        {{"check", "--wait"}, "--wait needs a number of seconds"},
        {{"check", "--wait", "soon", "x"},
         "--wait takes a number of seconds from 0 to 86400, not \"soon\""},
        {{"check", "--wait=-1", "x"},
         "--wait takes a number of seconds from 0 to 86400, not \"-1\""},
        {{"check", "--wait=", "x"}, "--wait takes a number of seconds from 0 to 86400, not \"\""},
        {{"check", "--wait", "86401", "x"},
         "--wait takes a number of seconds from 0 to 86400, not \"86401\""},
        {{"check", "--wait", "99999999999999999999", "x"},
         "--wait takes a number of seconds from 0 to 86400, not \"99999999999999999999\""},
        {{"dump", "--wait", "5", "x"}, "--wait belongs to build and check"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments[1]);
        EXPECT_EQ(run(c.arguments, err), 2);
        // Only the first line is compared, so whatever the tool prints after it is free to change.
        EXPECT_EQ(err.substr(0, err.find('\n')), std::string("quizroom-bank: ") + c.told);
    }
    leaveLeftover();
    hold();
    // Status 1 is for a bank that stayed locked, against 2 for the bad arguments above. With a
    // wait of 0 the refusal comes alone, without a waiting notice.
    EXPECT_EQ(run({"check", "--wait=0", dir.string()}, err), 1);
    EXPECT_EQ(err, dir.string() +
                       ": another build or check still holds this bank after 0 "
                       "seconds (" +
                       process() +
                       "); nothing is changed: try again once it ends, or wait longer with "
                       "--wait SECONDS\n");
    std::ofstream(root / "one.txt") << "0|\xC2\xBFUNA?|SI\n";
    // The tool is not given the fixture's LockWait, so told and pauses record nothing here and the
    // error output is the evidence: first the notice, then the refusal, both with "second" in the
    // singular.
    EXPECT_EQ(run({"build", "--wait", "1", (root / "one.txt").string(), dir.string()}, err), 1);
    EXPECT_EQ(err, dir.string() + ": another build or check holds this bank (" + process() +
                       "); waiting for it, at most 1 second\n" + dir.string() +
                       ": another build or check still holds this bank after 1 second (" +
                       process() +
                       "); nothing is changed: try again once it ends, or wait longer with "
                       "--wait SECONDS\n");
    // Still the count from SetUp: the refused build of one question changed nothing.
    EXPECT_EQ(readFile(dir / "NUMMAX"), "3\r\n");
}

}  // namespace
}  // namespace qr
