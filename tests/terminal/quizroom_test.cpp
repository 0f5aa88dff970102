// The quizroom executable: its command line, and the game started on a tmux
// terminal and ended by a signal with the terminal restored.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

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
        {{"--data-prefix"}, 2, "Usage: quizroom"},
        {{"--mute=1"}, 2, "takes no value"},
        // Without a terminal: a message, and no curses output.
        {{"--mute"}, 2, "needs a terminal"},
    };
    for (const OptionCase& c : cases) {
        std::vector<std::string> command = {kGame};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result = runWithoutTerminal(command);
        EXPECT_EQ(result.status, c.status) << c.arguments[0] << ": " << result.output;
        EXPECT_NE(result.output.find(c.expectedOutput), std::string::npos)
            << c.arguments[0] << ": " << result.output;
        EXPECT_EQ(result.output.find('\033'), std::string::npos) << c.arguments[0];
    }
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
