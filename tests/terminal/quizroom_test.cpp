// The quizroom executable: its command line, and the game started on a tmux
// terminal and ended by a signal with the terminal restored.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "tmux_session.h"

namespace qr::testing {
namespace {

const std::string kGame = QUIZROOM_GAME;

struct OptionCase {
    std::vector<std::string> arguments;
    int status;
    std::string expectedOutput;  // a piece of what it writes
};

TEST(QuizroomCommandLine, OptionsAndTheirExitStatus) {
    const std::vector<OptionCase> cases = {
        {{"--help"}, 0, "Usage: quizroom"},
        {{"--version"}, 0, "quizroom 1.0.0\n"},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--audio-out"}, 2, "--audio-out needs a value"},
        {{"--data-prefix"}, 2, "Try 'quizroom --help' for more information.\n"},
        {{"--mute=1"}, 2, "takes no value"},
        {{"--spanish-keyboard=yes"}, 2, "takes no value"},
        {{"--volume"}, 2, "--volume needs a value"},
        // Volumes that are no whole number from 0 to 100.
        {{"--volume", "abc"}, 2, "--volume takes a whole number from 0 to 100, not 'abc'"},
        {{"--volume", "101"}, 2, "not '101'"},
        {{"--volume", "-1"}, 2, "not '-1'"},
        {{"--volume="}, 2, "not ''"},
        {{"--volume", "50.5"}, 2, "not '50.5'"},
        {{"--volume", "1e2"}, 2, "not '1e2'"},
        {{"--volume", " 50"}, 2, "not ' 50'"},
        {{"--volume", "99999999999"}, 2, "not '99999999999'"},
        // Without a terminal: a message, and no curses output; good values
        // get that far.
        {{"--mute"}, 2, "needs a terminal"},
        {{"--volume", "0"}, 2, "needs a terminal"},
        {{"--volume=100", "--spanish-keyboard"}, 2, "needs a terminal"},
    };
    for (const OptionCase& c : cases) {
        std::vector<std::string> command = {kGame};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = runWithoutTerminal(command);
        const std::string what = c.arguments.back();
        EXPECT_EQ(result.status, c.status) << what << ": " << result.output;
        EXPECT_NE(result.output.find(c.expectedOutput), std::string::npos)
            << what << ": " << result.output;
        EXPECT_EQ(result.output.find('\033'), std::string::npos) << what;
    }
}

TEST(QuizroomCommandLine, ADataPrefixNamingADirectoryWithoutItsSlashIsCaughtAtOnce) {
    const testing::ScratchDir scratch("quizroom-prefix");
    const std::string dir = scratch.path().string();
    std::ofstream(dir + "/NUMMAX") << "15\n";
    const ProgramResult result = runWithoutTerminal({kGame, "--data-prefix", dir});
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find("did you mean " + dir + "/?"), std::string::npos) << result.output;
    // With the slash the prefix stands (and the game then wants a terminal).
    const ProgramResult slashed = runWithoutTerminal({kGame, "--data-prefix", dir + "/"});
    EXPECT_EQ(slashed.output.find("did you mean"), std::string::npos) << slashed.output;
}

TEST(QuizroomCommandLine, HelpGoesToStdoutAndUsageErrorsToStderr) {
    EXPECT_NE(runWithoutTerminal({"sh", "-c", "\"$0\" --help 2>/dev/null", kGame})
                  .output.find("--audio-out"),
              std::string::npos);
    const ProgramResult wrong =
        runWithoutTerminal({"sh", "-c", "\"$0\" --bogus 2>/dev/null", kGame});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output, "") << "usage errors go to stderr only";
}

class QuizroomOnTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
};

TEST_F(QuizroomOnTerminal, UnwritableAudioFileIsReportedBeforeTheScreenStarts) {
    TmuxSession tmux({"sh", "-c",
                      "\"$0\" --audio-out /nonexistent/dir/out.wav; echo EXIT:$?; exec sleep 60",
                      kGame});
    ASSERT_TRUE(tmux.waitForText("EXIT:2")) << tmux.dump();
    EXPECT_TRUE(tmux.waitForText("/nonexistent/dir/out.wav")) << tmux.dump();
    EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
}

TEST_F(QuizroomOnTerminal, PresentationRunsAndSigtermRestoresTheTerminal) {
    TmuxSession tmux({"sh", "-c", "trap : INT; \"$0\" --mute; echo EXIT:$?; exec sleep 60", kGame});
    // The company sequence, then the title screen with its prompt.
    ASSERT_TRUE(tmux.waitForText("P R E S E N T A", 15)) << tmux.dump();
    ASSERT_TRUE(tmux.waitForText("PULSE  ESPACIO", 15)) << tmux.dump();
    EXPECT_EQ(tmux.text(11, 7, 2), "╔═") << tmux.dump();
    EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "1");
    tmux.sendKeys({"C-c"});
    ASSERT_TRUE(tmux.waitForText("EXIT:130")) << tmux.dump();
    EXPECT_EQ(tmux.paneFormat("#{alternate_on},#{cursor_flag}"), "0,1");
}

}  // namespace
}  // namespace qr::testing
