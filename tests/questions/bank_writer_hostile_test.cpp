// The bank's directory as a way in: plans, undo lists, leftovers and bank
// files planted by whoever can write there, and followed by whoever runs the
// writer next, root included.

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

#include "questions/tool/bank_writer.h"
#include "support/bank_files.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

using testing::contentsOf;

// A bank in root/bank and, beside it, root/outside with files that nothing
// the writer does may reach.
class PlantedBank : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = root / "bank";
        outside = root / "outside";
        fs::create_directory(outside);
        for (const char* victim : {"victim1", "victim2", "victim3"}) {
            put(outside / victim, "keep");
        }
        ASSERT_EQ(writeBank(dir.string(), letteredQuestions('A', 3), {{1, {"A1X"}}}), "");
    }
    static void put(const fs::path& path, const std::string& bytes) {
        testing::writeFile(path, bytes);
    }
    // Everything the writer could have touched, inside and out.
    std::map<std::string, std::string> everything() const {
        auto files = contentsOf(dir);
        for (const auto& [name, bytes] : contentsOf(outside)) {
            files["outside/" + name] = bytes;
        }
        return files;
    }

    testing::ScratchDir scratch{"quizroom-planted"};
    fs::path root = scratch.path(), dir, outside;
};

// Plans and undo lists that name files out of the directory, or steps the
// writer never takes: each is refused whole, and nothing at all is changed.
TEST_F(PlantedBank, APlanNamingAnythingButTheBanksOwnFilesIsRefusedWhole) {
    const std::string abs = (outside / "victim2").string();
    const struct {
        const char* what;
        std::string text;
        std::string told;  // the refusal's reason
    } cases[] = {
        {"a relative path out", "../outside/victim1 - x\n",
         "line 1 names \"../outside/victim1\", which is not a file of the bank's"},
        {"an absolute path", abs + " - x\n",
         "line 1 names \"" + abs + "\", which is not a file of the bank's"},
        {"a file renamed out", "../outside/victim3 payload -\n",
         "line 1 names \"../outside/victim3\", which is not a file of the bank's"},
        {"an old file from out", "OTRAS - ../outside/victim1\n",
         "line 1 names \"../outside/victim1\", which is not a file of the bank's"},
        {"a good step, then a bad one",
         "PREGUNTA .PREGUNTA.new-abcdef -\nNUMMAX ../outside/victim1 -\n",
         "line 2 names \"../outside/victim1\", which is not a file of the bank's"},
        {"a name with a slash", "PREGUNTA .PREGUNTA.new-abc/ef -\nNUMMAX .NUMMAX.new-abcdef -\n",
         "line 1 names \".PREGUNTA.new-abc/ef\", which is not a file of the bank's"},
        {"the dots", ".. - -\n", "line 1 names \"..\", which is not a file of the bank's"},
        {"a user's file", "PREGUNTA .PREGUNTA.backup -\nNUMMAX .NUMMAX.new-abcdef -\n",
         "line 1 names \".PREGUNTA.backup\", which is not a file of the bank's"},
        {"the records removed", "PREGUNTA - .PREGUNTA.old-1-0\nNUMMAX .NUMMAX.new-abcdef -\n",
         "line 1 is not a step of a plan"},
        {"another file's new one", "PREGUNTA .NUMMAX.new-abcdef -\nNUMMAX .NUMMAX.new-abcdef -\n",
         "line 1 is not a step of a plan"},
        {"two blanks", "PREGUNTA  .PREGUNTA.new-abcdef -\nNUMMAX .NUMMAX.new-abcdef -\n",
         "line 1 is not a step of a plan"},
        {"no line end", "PREGUNTA .PREGUNTA.new-abcdef -\nNUMMAX .NUMMAX.new-abcdef -",
         "line 2 is not a step of a plan"},
        {"no count", "PREGUNTA .PREGUNTA.new-abcdef -\n", "it does not replace NUMMAX once"},
    };
    put(dir / ".PREGUNTA.new-abcdef", "records planted");
    put(dir / "payload", "payload");
    for (const char* file : {".quizroom-build", ".quizroom-undo"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(file) + ": " + c.what);
            put(dir / file, c.text);
            const auto before = everything();
            const Recovery recovery = recoverBank(dir.string());
            EXPECT_EQ(recovery.done, "");
            EXPECT_EQ(recovery.failure,
                      (dir / file).string() + ": is not a plan this tool wrote (" + c.told +
                          "): nothing is changed; look at it, and remove it if no build of "
                          "yours was cut short there");
            EXPECT_EQ(everything(), before);
            // A build refuses it the same way, and writes nothing.
            EXPECT_EQ(writeBank(dir.string(), letteredQuestions('B', 2), {}), recovery.failure);
            EXPECT_EQ(everything(), before);
            fs::remove(dir / file);
        }
    }
}

// The plan file itself must be the writer's own: not a link (to a plan
// elsewhere), not something other than a file, not too large for a plan.
TEST_F(PlantedBank, APlanFileThatIsNotTheWritersOwnIsRefused) {
    const std::string good = "PREGUNTA .PREGUNTA.new-abcdef -\nNUMMAX .NUMMAX.new-abcdef -\n";
    put(dir / ".PREGUNTA.new-abcdef", "planted");
    put(outside / "plan", good);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* told;
    } cases[] = {
        {"a symbolic link", [&](const fs::path& p) { fs::create_symlink(outside / "plan", p); },
         "it is a symbolic link"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); },
         "it is not a regular file"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is not a regular file"},
        {"too large", [&](const fs::path& p) { put(p, good + std::string(2000, '\n')); },
         "it is larger than any plan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path plan = dir / ".quizroom-build";
        c.plant(plan);
        const auto before = everything();
        EXPECT_EQ(recoverBank(dir.string()).failure,
                  plan.string() + ": is not a plan this tool wrote (" + c.told +
                      "): nothing is changed; look at it, and remove it if no build of yours "
                      "was cut short there");
        EXPECT_EQ(everything(), before);
        fs::remove(plan);
    }
}

// Another user's plan in a directory of root's: refused. Root can make the
// file another's; anyone else cannot, and the case is skipped.
TEST_F(PlantedBank, APlanOfAnotherUserThanTheDirectorysIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a plan to another user";
    }
    put(dir / ".PREGUNTA.new-abcdef", "planted");
    const fs::path plan = dir / ".quizroom-build";
    put(plan, "PREGUNTA .PREGUNTA.new-abcdef -\nNUMMAX .NUMMAX.new-abcdef -\n");
    ASSERT_EQ(::chown(plan.c_str(), kNobody, kNobody), 0);
    const auto before = everything();
    EXPECT_EQ(recoverBank(dir.string()).failure,
              plan.string() +
                  ": is not a plan this tool wrote (it belongs to neither the directory's owner "
                  "nor you): nothing is changed; look at it, and remove it if no build of yours "
                  "was cut short there");
    EXPECT_EQ(everything(), before);
}

// Root's build in another user's bank leaves its plan to that user, so the
// user's own check can finish the build.
TEST_F(PlantedBank, RootsPlanInAnotherUsersBankIsThatUsers) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can build in another user's bank";
    }
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    uid_t owner = 0;
    ASSERT_EQ(writeBank(dir.string(), letteredQuestions('B', 4), {},
                        [&](WriteStep step) {
                            if (step == WriteStep::replaceRecords) {
                                struct stat st {};
                                EXPECT_EQ(::lstat((dir / ".quizroom-build").c_str(), &st), 0);
                                owner = st.st_uid;
                            }
                            return 0;
                        }),
              "");
    EXPECT_EQ(owner, kNobody);
}

// Symbolic links in the bank's place lead nowhere: the writer replaces or
// removes the link itself and never writes or reads through it.
TEST_F(PlantedBank, ALinkInTheBankNeverLeadsOut) {
    const auto victims = contentsOf(outside);
    // A bank file that is a link out is replaced, not written through.
    for (const char* file : {"PREGUNTA", "NUMMAX", "OTRAS"}) {
        SCOPED_TRACE(file);
        fs::remove(dir / file);
        fs::create_symlink(outside / "victim1", dir / file);
        ASSERT_EQ(writeBank(dir.string(), letteredQuestions('B', 2), {{2, {"B2X"}}}), "");
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir / file)));
        EXPECT_EQ(contentsOf(outside), victims);
    }
    // Where links cannot be made, the old file is copied: never a file out
    // of the bank through a link in its place.
    fs::remove(dir / "PREGUNTA");
    fs::create_symlink(outside / "victim2", dir / "PREGUNTA");
    EXPECT_EQ(writeBank(dir.string(), letteredQuestions('C', 2), {},
                        [](WriteStep step) { return step == WriteStep::linkOld ? EPERM : 0; }),
              (dir / "PREGUNTA").string() +
                  ": cannot be replaced: Too many levels of symbolic links; the old bank is as "
                  "it was");
    for (const auto& [name, bytes] : contentsOf(dir)) {
        EXPECT_NE(bytes, "keep") << name << " holds a file from out of the bank";
    }
    fs::remove(dir / "PREGUNTA");
    ASSERT_EQ(writeBank(dir.string(), letteredQuestions('A', 3), {{1, {"A1X"}}}), "");

    // A plan's new file, a kept old file and a leftover that are links out:
    // renamed or removed as links.
    fs::create_symlink(outside / "victim1", dir / ".PREGUNTA.new-abcdef");
    fs::create_symlink(outside / "victim2", dir / ".NUMMAX.new-abcdef");
    fs::create_symlink(outside / "victim3", dir / ".OTRAS.old-7-0");
    put(dir / ".quizroom-build",
        "OTRAS - .OTRAS.old-7-0\nPREGUNTA .PREGUNTA.new-abcdef -\nNUMMAX .NUMMAX.new-abcdef -\n");
    EXPECT_EQ(recoverBank(dir.string()).failure, "");
    EXPECT_EQ(contentsOf(outside), victims);
    EXPECT_EQ(contentsOf(dir), (std::map<std::string, std::string>{
                                   {"NUMMAX", "-> " + (outside / "victim2").string()},
                                   {"PREGUNTA", "-> " + (outside / "victim1").string()},
                               }));
    // The bank's directory named through a link is the link's target, and
    // names in it stay in it.
    fs::create_directory_symlink(dir, root / "link");
    put(dir / ".quizroom-undo", "PREGUNTA .PREGUNTA.new-abcdef -\nNUMMAX .NUMMAX.new-abcdef -\n");
    EXPECT_EQ(recoverBank((root / "link").string()).failure, "");
    EXPECT_EQ(contentsOf(outside), victims);
}

// Only the exact names the writer makes are its leftovers; the user's own
// files beside the bank stay, whatever they look like.
TEST_F(PlantedBank, OnlyTheWritersOwnLeftoversAreRemoved) {
    const std::set<std::string> leftovers = {
        ".PREGUNTA.new-abc123",   ".NUMMAX.new-ZZZZZZ", ".OTRAS.new-a1b2c3",
        ".PREGUNTA.old-xyzXYZ",   ".NUMMAX.old-123-0",  ".OTRAS.old-4294967295-99",
        ".quizroom-build.Ab3dE6",
    };
    const std::set<std::string> users = {
        ".PREGUNTA.backup",
        ".NUMMAX.notas",
        ".OTRAS.x",
        ".PREGUNTA.new-abc12",
        ".PREGUNTA.new-abc1234",
        ".PREGUNTA.new-abc-12",
        ".PREGUNTA.old-12-",
        ".PREGUNTA.old--1",
        ".PREGUNTA.old-1-100",
        ".PREGUNTA.old-12345678901-0",
        ".NUMMAX.new-abc\xC3\xA9",
        ".quizroom-build-mine",
        ".quizroom-undo.txt",
        ".quizroom-build.abc",
        ".pregunta.new-abc123",
        "PREGUNTA.new-abc123",
        ".PREGUNTAS.new-abc123",
    };
    for (const auto* names : {&leftovers, &users}) {
        for (const std::string& name : *names) {
            put(dir / name, "x");
        }
    }
    const Recovery recovery = recoverBank(dir.string());
    EXPECT_EQ(recovery.done,
              dir.string() + ": a build was cut short: what it left behind is removed");
    std::set<std::string> kept;
    for (const auto& [name, bytes] : contentsOf(dir)) {
        kept.insert(name);
    }
    std::set<std::string> expected = users;
    expected.insert({"PREGUNTA", "NUMMAX", "OTRAS"});
    EXPECT_EQ(kept, expected);
    // With only the user's files there, nothing was cut short.
    EXPECT_EQ(recoverBank(dir.string()).done, "");
}

// Runs the body as another user when root (who may write anywhere), else as
// the user running: either way one who cannot write in a 0555 directory.
// Gives the body's failures as the child's exit status.
template <class Body>
void asUserWhoCannotWrite(const fs::path& dir, Body body) {
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(dir.parent_path().c_str(), 0755), 0);
    }
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(99);
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// On a bank that cannot be written, the report says what stayed and why,
// every time, never that it was removed.
TEST_F(PlantedBank, AReadOnlyBankIsToldWhatReallyStays) {
    put(dir / ".PREGUNTA.new-abc123", "half");
    put(dir / ".NUMMAX.new-def456", "half");
    asUserWhoCannotWrite(dir, [&] {
        bool same = true;
        for (int time = 0; time < 2; ++time) {
            const Recovery recovery = recoverBank(dir.string());
            const std::string expected =
                dir.string() + ": a build was cut short, and what it left behind stays\n" +
                dir.string() +
                ": 2 files the build left behind cannot be removed (Permission denied): ";
            same = same && recovery.failure.empty() &&
                   recovery.done.substr(0, expected.size()) == expected &&
                   recovery.done.find(".PREGUNTA.new-abc123") != std::string::npos &&
                   recovery.done.find(".NUMMAX.new-def456") != std::string::npos;
            if (!same) {
                std::fprintf(stderr, "told: %s\n", recovery.done.c_str());
            }
        }
        return same;
    });
    EXPECT_TRUE(fs::exists(dir / ".PREGUNTA.new-abc123"));
    // A plan that cannot be carried out there says so and changes nothing.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::rename(dir / "OTRAS", dir / ".OTRAS.old-1-0");
    put(dir / ".quizroom-build",
        "OTRAS - .OTRAS.old-1-0\nPREGUNTA .PREGUNTA.new-abc123 -\n"
        "NUMMAX .NUMMAX.new-def456 -\n");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir / ".quizroom-build").c_str(), kNobody, kNobody), 0);
    }
    const auto before = contentsOf(dir);
    asUserWhoCannotWrite(dir, [&] {
        return recoverBank(dir.string()).failure ==
               dir.string() +
                   ": a build was cut short, and what it began cannot be finished: "
                   "Permission denied";
    });
    EXPECT_EQ(contentsOf(dir), before);
}

// What a build cannot tidy away once its bank is in place is told, not
// passed over; the bank is written all the same.
TEST_F(PlantedBank, LeftoversABuildCannotRemoveAreTold) {
    std::vector<std::string> told;
    LockWait wait;
    wait.tell = [&](const std::string& text) { told.push_back(text); };
    EXPECT_EQ(
        writeBank(
            dir.string(), letteredQuestions('B', 2), {},
            [](WriteStep step) { return step == WriteStep::removeLeftovers ? EROFS : 0; }, wait),
        "");
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].substr(0, told[0].find(": .")),
              dir.string() +
                  ": 4 files the build left behind cannot be removed (Read-only file "
                  "system)");
    EXPECT_EQ(recoverBank(dir.string()).done,
              dir.string() + ": a build was cut short: its new bank is now complete");
    EXPECT_EQ(readFile(dir / "NUMMAX"), "2\r\n");
}

}  // namespace
}  // namespace qr
