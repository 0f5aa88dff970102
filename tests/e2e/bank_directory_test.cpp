// The real bank tool on a bank directory that others can write in: names
// planted in plans and undo lists, the user's own files beside the bank, a
// bank held by another build, a bank that cannot be written, and a plan
// planted by one user for another (root) to follow.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_support.h"

namespace qr::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : "(missing)";
}

void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A work directory anyone may enter, with the tool copied in so that
// another user can run it, a small source, and a bank built from it.
class BankDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(work.path().c_str(), 0755), 0);
        fs::copy_file(kBankTool, tool);
        put(source,
            "0|\xC2\xBFUNA?|SI|VALE\n0|\xC2\xBF"
            "DOS?|NO\n");
        ASSERT_EQ(runApart({tool, "build", source, bank}, "").status, 0);
    }
    Outcome run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), tool);
        return runApart(arguments, "");
    }
    // The tool run as nobody; false when this test cannot switch user.
    bool canSwitchUser(std::string& why) const {
        if (::geteuid() != 0) {
            why = "only root can run the tool as another user";
            return false;
        }
        const Outcome probe = runApart({"runuser", "-u", "nobody", "--", tool, "--help"}, "");
        if (probe.status != 0) {
            why = "runuser -u nobody cannot run the tool: " + probe.err;
            return false;
        }
        return true;
    }
    Outcome runAsNobody(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"runuser", "-u", "nobody", "--", tool});
        return runApart(arguments, "");
    }

    TempDir work;
    const std::string tool = work.path() + "quizroom-bank";
    const std::string source = work.path() + "small.txt";
    const std::string bank = work.path() + "pb";
};

TEST_F(BankDirectory, NamesPlantedInAPlanLeadNowhere) {
    fs::create_directory(work.path() + "outside");
    for (const char* victim : {"victim1", "victim2", "victim3", "victim4"}) {
        put(work.path() + "outside/" + victim, "keep");
    }
    put(bank + "/payload", "payload");
    put(bank + "/.quizroom-build", "../outside/victim1 - x\n" + work.path() +
                                       "outside/victim2 - x\n../outside/victim3 payload -\n");
    const Outcome check = run({"check", bank});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, bank +
                             "/.quizroom-build: is not a plan this tool wrote (line 1 names "
                             "\"../outside/victim1\", which is not a file of the bank's): nothing "
                             "is changed; look at it, and remove it if no build of yours was cut "
                             "short there\n");
    EXPECT_EQ(check.out, "");
    fs::remove(bank + "/.quizroom-build");
    // An undo list planted: the build refuses it and writes nothing.
    put(bank + "/.quizroom-undo", "PREGUNTA - ../outside/victim4\nNUMMAX ../outside/victim4 -\n");
    const std::string count = contents(bank + "/NUMMAX");
    const Outcome build = run({"build", source, bank});
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.err.find("/.quizroom-undo: is not a plan this tool wrote"), std::string::npos)
        << build.err;
    EXPECT_EQ(contents(bank + "/NUMMAX"), count);
    for (const char* victim : {"victim1", "victim2", "victim3", "victim4"}) {
        EXPECT_EQ(contents(work.path() + "outside/" + victim), "keep") << victim;
    }
}

// nobody plants, in a bank of its own, a plan that names a file of root's;
// root's check refuses it and the file stays.
TEST_F(BankDirectory, APlanPlantedByAnotherUserIsNotFollowedByRoot) {
    std::string why;
    if (!canSwitchUser(why)) {
        GTEST_SKIP() << "cannot switch user: " << why;
    }
    const std::string theirs = work.path() + "nb";
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(runAsNobody({"build", source, theirs + "/bank"}).status, 0);
    const std::string secret = work.path() + "rootfile";
    put(secret, "secret");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string plan = theirs + "/bank/.quizroom-build";
    ASSERT_EQ(runApart({"runuser", "-u", "nobody", "--", "sh", "-c",
                        "printf '%s - x\\n' \"$1\" > \"$2\"", "sh", secret, plan},
                       "")
                  .status,
              0);
    const Outcome check = run({"check", theirs + "/bank"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, plan + ": is not a plan this tool wrote (line 1 names \"" + secret +
                             "\", which is not a file of the bank's): nothing is changed; look "
                             "at it, and remove it if no build of yours was cut short there\n");
    EXPECT_EQ(contents(secret), "secret");
}

TEST_F(BankDirectory, TheUsersOwnFilesBesideTheBankStay) {
    for (const char* mine : {".PREGUNTA.backup", ".NUMMAX.notas", ".OTRAS.2024"}) {
        put(bank + "/" + mine, "mine");
    }
    const Outcome check = run({"check", bank});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.out, bank + ": 2 questions, all fit to play\n");
    for (const char* mine : {".PREGUNTA.backup", ".NUMMAX.notas", ".OTRAS.2024"}) {
        EXPECT_EQ(contents(bank + "/" + mine), "mine") << mine;
    }
}

// A build stopped with its lock held (here a process that takes the lock
// and stops itself): the others say so at once, name it, and give up after
// the time they were given, having changed nothing.
TEST_F(BankDirectory, ABankHeldByAStoppedBuildIsToldAndWaitedForABoundedTime) {
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(bank.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
            ::_exit(1);
        }
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::string who = "process " + std::to_string(holder) + ", stopped";

    // Nothing to recover: the check reads the bank without the lock.
    const Outcome plain = run({"check", bank});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");

    put(bank + "/.PREGUNTA.new-abc123", "half");
    const Outcome check = run({"check", "--wait", "1", bank});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, bank + ": another build or check holds this bank (" + who +
                             "); waiting for it, at most 1 second\n" + bank +
                             ": another build or check still holds this bank after 1 second (" +
                             who +
                             "); nothing is changed: try again once it ends, or wait longer "
                             "with --wait SECONDS\n");
    const std::string count = contents(bank + "/NUMMAX");
    const Outcome build = run({"build", "--wait=0", source, bank});
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.err.find("still holds this bank after 0 seconds (" + who + ")"),
              std::string::npos)
        << build.err;
    EXPECT_EQ(contents(bank + "/NUMMAX"), count);
    EXPECT_EQ(contents(bank + "/.PREGUNTA.new-abc123"), "half");

    // Once it goes on and ends, the next check does the recovery.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, &status, 0);
    const Outcome after = run({"check", bank});
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.err, bank + ": a build was cut short: what it left behind is removed\n");
}

// A bank its user cannot write (chmod 555) with a build's leftovers: the
// check says, every time, what stays and why.
TEST_F(BankDirectory, AReadOnlyBankIsToldWhatStays) {
    const bool root = ::geteuid() == 0;
    std::string why;
    if (root && !canSwitchUser(why)) {
        GTEST_SKIP() << "root writes in any directory, and " << why;
    }
    put(bank + "/.PREGUNTA.new-abc123", "half");
    if (root) {
        ASSERT_EQ(::chown(bank.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(bank.c_str(), 0555), 0);
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        const Outcome check = root ? runAsNobody({"check", bank}) : run({"check", bank});
        EXPECT_EQ(check.err,
                  bank + ": a build was cut short, and what it left behind stays\n" + bank +
                      ": 1 file the build left behind cannot be removed (Permission denied): "
                      ".PREGUNTA.new-abc123\n");
        EXPECT_EQ(check.out, bank + ": 2 questions, all fit to play\n");
    }
    EXPECT_EQ(contents(bank + "/.PREGUNTA.new-abc123"), "half");
    ASSERT_EQ(::chmod(bank.c_str(), 0755), 0);
}

}  // namespace
}  // namespace qr::e2e
