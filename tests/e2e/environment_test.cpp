// The real game where its surroundings are unkind: signals beyond the usual
// ones, a file-size limit, a terminal that cannot place its cursor, a pipe
// for the audio file, a data prefix without its slash, windows far too
// small, and no sound device.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

class Environment : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
};

// The screen as one text, rows side by side: a message the terminal wrapped
// reads whole again.
std::string screenText(TmuxSession& tmux) {
    std::string all;
    for (const std::string& row : tmux.capture()) {
        all += row;
    }
    return all;
}

int occurrences(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// The game under a shell that first runs the given commands.
std::vector<std::string> gameAfter(const std::string& commands,
                                   const std::vector<std::string>& gameArguments) {
    std::vector<std::string> command = {
        "sh", "-c", "trap : INT; " + commands + "; \"$0\" \"$@\"; echo EXIT:$?; exec sleep 60",
        kGame};
    command.insert(command.end(), gameArguments.begin(), gameArguments.end());
    return command;
}

TEST_F(Environment, SignalsBeyondTheUsualOnesRestoreTheTerminal) {
    // Each of these used to leave the shell's terminal in the game's state.
    struct Case {
        const char* name;
        int number;
    };
    const std::vector<Case> cases = {
        {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1},
        {"SIGUSR2", SIGUSR2}, {"SIGXCPU", SIGXCPU}, {"SIGVTALRM", SIGVTALRM},
    };
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<std::unique_ptr<TmuxSession>> games;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        games.push_back(std::make_unique<TmuxSession>(gameUnderShell({"--mute"})));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        TmuxSession& tmux = *games[i];
        ASSERT_TRUE(showsSomewhere(tmux, "P R E S E N T A", kTitleWait));
        ASSERT_EQ(tmux.paneFormat("#{alternate_on}"), "1");
        const int pid = gamePid(tmux);
        ASSERT_GT(pid, 0);
        ::kill(pid, cases[i].number);
        EXPECT_TRUE(endedRestored(tmux, 128 + cases[i].number));
    }
}

TEST_F(Environment, AFileSizeLimitEndsTheAudioFileAndTheGameGoesOn) {
    // ulimit -f counts blocks of 512 bytes in some shells and of 1024 in
    // others: either way the limit is reached within the company sequence.
    TempDir files;
    const std::string wav = files.path() + "limited.wav";
    TmuxSession tmux(gameAfter("ulimit -f 200", {"--mute", "--audio-out", wav}));
    ASSERT_TRUE(shows(tmux, 6, 34, "PARA EMPEZAR", kTitleWait));
    double seconds = 0;
    ASSERT_TRUE(validWav(wav, seconds));
    EXPECT_LE(std::filesystem::file_size(wav), 200u * 1024u);
    EXPECT_LT(seconds, 2.5) << "the file stopped at the limit";
    tmux.sendKeys({"Space"});
    ASSERT_TRUE(shows(tmux, 7, 9, "PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS."));
    EXPECT_TRUE(editingAt(tmux, 22, 39));
    ::kill(gamePid(tmux), SIGTERM);
    EXPECT_TRUE(endedRestored(tmux, 128 + SIGTERM));
    EXPECT_TRUE(validWav(wav, seconds));
}

TEST_F(Environment, ATerminalThatCannotPlaceItsCursorIsRefused) {
    // A description of our own with a screen size and a bell but no cursor
    // addressing, beside the system's "dumb".
    TempDir terminfo;
    const std::string source = terminfo.path() + "nocup.src";
    std::ofstream(source) << "nocup|a terminal without cursor addressing,\n"
                             "\tcols#80, lines#25, bel=^G, cr=\\r, clear=\\E[H\\E[2J,\n";
    const Outcome compiled = runApart({"tic", "-o", terminfo.path(), source}, "");
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    struct Case {
        std::string term;
        std::vector<std::string> environment;
    };
    const std::vector<Case> cases = {
        {"dumb", {}},
        {"nocup", {"TERMINFO=" + terminfo.path()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        TmuxOptions options;
        options.term = c.term;
        options.environment = c.environment;
        TmuxSession tmux(gameUnderShell({"--mute"}), options);
        EXPECT_TRUE(endedRestored(tmux, 2));
        EXPECT_EQ(occurrences(screenText(tmux),
                              "quizroom: the terminal TERM=" + c.term + " cannot place its cursor"),
                  1)
            << tmux.dump();
    }
}

TEST_F(Environment, APipeAsTheAudioFileIsRefusedWithoutWaiting) {
    TempDir files;
    const std::string fifo = files.path() + "sound.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // With nothing reading the pipe the game used to wait before it started;
    // with a reader it would write a WAV whose header cannot be rewritten.
    for (bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader on the pipe" : "no reader");
        const int readEnd = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        TmuxSession tmux(gameUnderShell({"--mute", "--audio-out", fifo}));
        EXPECT_TRUE(endedRestored(tmux, 2, 5.0));
        EXPECT_EQ(occurrences(screenText(tmux),
                              "cannot write the audio file '" + fifo + "': it is a pipe"),
                  1)
            << tmux.dump();
        if (readEnd >= 0) {
            ::close(readEnd);
        }
    }
}

TEST_F(Environment, ADataPrefixNamingTheBanksDirectoryWithoutItsSlashIsCaughtFirst) {
    TempDir bank;
    std::ofstream(bank.path() + "NUMMAX") << "15\n";
    std::ofstream(bank.path() + "PREGUNTA") << std::string(15 * 102, ' ');
    const std::string directory = bank.path().substr(0, bank.path().size() - 1);
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", directory}));
    ASSERT_TRUE(endedRestored(tmux, 2));
    EXPECT_EQ(occurrences(screenText(tmux), "did you mean " + directory + "/?"), 1) << tmux.dump();
    EXPECT_EQ(trimRight(tmux.row(3)), "EXIT:2") << "nothing else on the screen" << tmux.dump();
}

TEST_F(Environment, TheTooSmallNoticeFitsEveryWindowDownTo20x5) {
    // The whole notice in each window, its lines whole words, the size
    // current: the text read row by row is the notice and nothing else.
    const std::string request = "AGRANDE LA VENTANA A 80 X 24 COMO MINIMO";
    auto readNotice = [](TmuxSession& tmux) {
        std::string words;
        for (const std::string& row : tmux.capture()) {
            const std::size_t first = row.find_first_not_of(' ');
            if (first != std::string::npos) {
                words += (words.empty() ? "" : " ") + trimRight(row.substr(first));
            }
        }
        return words;
    };
    TmuxOptions tiny;
    tiny.width = 20;
    tiny.height = 5;
    TmuxSession tmux(gameUnderShell({"--mute"}), tiny);
    struct Size {
        int width, height;
    };
    for (const Size& size : {Size{20, 5}, Size{20, 6}, Size{24, 5}, Size{33, 9}, Size{79, 30},
                             Size{200, 23}, Size{20, 40}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        tmux.resize(size.width, size.height);
        const std::string expected = request + " TAMAÑO ACTUAL: " + std::to_string(size.width) +
                                     " X " + std::to_string(size.height);
        EXPECT_TRUE(eventually(tmux, expected, [&] { return readNotice(tmux) == expected; }));
    }
    // Large enough at last: the game, which went on meanwhile.
    tmux.resize(80, 25);
    ASSERT_TRUE(shows(tmux, 6, 34, "PARA EMPEZAR", kTitleWait));
}

TEST_F(Environment, NoSoundDeviceIsToldOnceWhenTheGameIsOver) {
    const std::string notice = "quizroom: no sound device was found";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string driver;
        int told;
    };
    const std::vector<Case> cases = {
        {"no device", {}, "no-such-driver", 1},
        {"SDL's silent driver is a device", {}, "dummy", 0},
        {"muted: no device wanted", {"--mute"}, "no-such-driver", 0},
    };
    std::vector<std::unique_ptr<TmuxSession>> games;
    for (const Case& c : cases) {
        TmuxOptions options;
        options.environment = {"SDL_AUDIODRIVER=" + c.driver};
        games.push_back(std::make_unique<TmuxSession>(gameUnderShell(c.arguments), options));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        TmuxSession& tmux = *games[i];
        // Nothing while the game runs.
        ASSERT_TRUE(showsSomewhere(tmux, "P R E S E N T A", kTitleWait));
        EXPECT_EQ(occurrences(screenText(tmux), notice), 0);
        tmux.sendKeys({"C-c"});
        ASSERT_TRUE(endedRestored(tmux, 128 + SIGINT));
        const std::string after = screenText(tmux);
        EXPECT_EQ(occurrences(after, notice), cases[i].told) << tmux.dump();
        if (cases[i].told > 0) {
            EXPECT_EQ(occurrences(after, "SDL_AUDIODRIVER"), 1) << tmux.dump();
            EXPECT_LT(after.find(notice), after.find("EXIT:")) << "before the shell goes on";
        }
    }
}

}  // namespace
}  // namespace qr::e2e
