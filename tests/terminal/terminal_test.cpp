// The real console on a real (tmux) terminal: what reaches the screen, which
// keys arrive, and the terminal left as it was found.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/repeated.h"
#include "support/scratch_dir.h"
#include "tmux_session.h"

namespace qr::testing {
namespace {

const std::string kProbe = QUIZROOM_TERMINAL_PROBE;
const std::string kReady = "TECLAS: 0";

class Terminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        // The fatal-signal cases must not leave core files behind.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
};

// Sends keys and waits until the probe has counted them all; gives the log
// of key codes it shows.
std::string keysReceived(TmuxSession& tmux, int alreadyReceived, int expected) {
    const std::string count = "TECLAS: " + std::to_string(alreadyReceived + expected) + " ";
    EXPECT_TRUE(tmux.waitForText(count)) << "waiting for " << count << tmux.dump();
    std::string log = tmux.text(13, 18, 61);
    while (!log.empty() && log.back() == ' ') log.pop_back();
    return log;
}

std::string lastCodes(const std::string& log, int count) {
    std::size_t start = log.size();
    for (int i = 0; i < count && start != std::string::npos; ++i) {
        start = start == 0 ? std::string::npos : log.rfind(' ', start - 1);
    }
    return start == std::string::npos ? log : log.substr(start + 1);
}

TEST_F(Terminal, ShowsCodePage437GlyphsInTheirColours) {
    TmuxSession tmux({kProbe});
    ASSERT_TRUE(tmux.started());
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();

    EXPECT_EQ(tmux.row(1),
              std::string(6, ' ') + "╔" + repeated("═", 64) + "╗" + std::string(8, ' '));
    EXPECT_EQ(tmux.text(24, 7, 66), "╚" + repeated("═", 64) + "╝");
    EXPECT_EQ(tmux.foregrounds(24).substr(6, 66), std::string(66, 'E')) << "frame in yellow";
    EXPECT_EQ(tmux.text(8, 10, 29), "☺☻♥ Ñ ñ ¿ ░▒▓█▄▀ ╔═╗║╚╝ ┌─┐ ⌂");
    EXPECT_EQ(tmux.foregrounds(8).substr(9, 29), std::string(29, 'B')) << "light cyan";
    EXPECT_EQ(tmux.text(9, 10, 16), repeated("█", 16));
    EXPECT_EQ(tmux.foregrounds(9).substr(9, 16), "0123456789ABCDEF") << "the 16 PC colours";
    // Reverse video: black on light grey.
    const auto cells = tmux.captureCells();
    ASSERT_GE(cells.size(), 9u);
    EXPECT_EQ(cells[8][29].character, "I");
    EXPECT_EQ(cells[8][29].foreground, 0);
    EXPECT_EQ(cells[8][29].background, 7);
    // The title rows in red.
    const std::string title = tmux.foregrounds(2);
    EXPECT_NE(title.find('4'), std::string::npos) << title;
    EXPECT_EQ(title.find_first_not_of("4E."), std::string::npos) << title;
    EXPECT_EQ(tmux.row(25), std::string(80, ' ')) << "row 25 is never written";
}

// A ticker, a countdown beside the cursor and runs of blanks, drawn step by
// step with each terminal's cheaper sequences (deleting characters, erasing,
// saving the cursor, relative moves, where it has them), end as the same
// screen drawn at once: every character and background, and the colour of
// every character that is not a blank.
TEST_F(Terminal, CheapUpdatesLeaveTheScreenAsDrawnAtOnce) {
    for (const std::string term :
         {"xterm-256color", "tmux-256color", "screen-256color", "screen"}) {
        SCOPED_TRACE(term);
        // tmux clears in its default colours, whatever the colours in use, but
        // deletes and erases in them: told it is an xterm (whose clears show
        // the colour in use), a blank in the default colours is one in black.
        const auto backgroundOf = [&term](const CapturedCell& cell) {
            return term == "xterm-256color" && cell.character == " " && cell.background < 0
                       ? 0
                       : cell.background;
        };
        TmuxOptions options;
        options.term = term;
        TmuxSession stepped({kProbe, "--updates"}, options);
        TmuxSession atOnce({kProbe, "--updates-final"}, options);
        ASSERT_TRUE(stepped.started() && atOnce.started());
        ASSERT_TRUE(stepped.waitForText("LISTO")) << stepped.dump();
        ASSERT_TRUE(atOnce.waitForText("LISTO")) << atOnce.dump();
        CapturedScreen got = stepped.captureCells();
        CapturedScreen want = atOnce.captureCells();
        ASSERT_EQ(got.size(), want.size());
        // The capture leaves out a row's blanks at its end in the default colours.
        for (CapturedScreen* screen : {&got, &want}) {
            for (auto& row : *screen) {
                row.resize(80);
            }
        }
        EXPECT_EQ(capturedText(got, 23, 1, 10), capturedText(want, 23, 1, 10));
        for (std::size_t r = 0; r < want.size(); ++r) {
            if (r == 9) {
                continue;  // the blinking word, in whichever phase
            }
            for (std::size_t c = 0; c < want[r].size(); ++c) {
                const CapturedCell& a = got[r][c];
                const CapturedCell& b = want[r][c];
                ASSERT_EQ(a.character, b.character)
                    << "row " << r + 1 << " column " << c + 1 << "\n"
                    << stepped.dump();
                ASSERT_EQ(backgroundOf(a), backgroundOf(b))
                    << "row " << r + 1 << " column " << c + 1;
                ASSERT_EQ(a.reverse, b.reverse) << "row " << r + 1 << " column " << c + 1;
                if (a.character != " ") {
                    ASSERT_EQ(a.foreground, b.foreground) << "row " << r + 1 << " column " << c + 1;
                    ASSERT_EQ(a.bold, b.bold) << "row " << r + 1 << " column " << c + 1;
                }
            }
        }
    }
}

TEST_F(Terminal, BlinkingTextBlinksAndTheRestStays) {
    TmuxSession tmux({kProbe});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    const std::string word = "PARPADEO";
    auto shown = [&] { return tmux.text(10, 10, 8) == word; };
    auto hidden = [&] { return tmux.text(10, 10, 8) == std::string(8, ' '); };
    // Shown and hidden in turn, about 0.45 s each, twice over.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(tmux.waitFor(hidden, 2.0)) << tmux.dump();
        EXPECT_TRUE(tmux.text(8, 10, 4) == "☺☻♥ ") << tmux.dump();
        EXPECT_TRUE(tmux.waitFor(shown, 2.0)) << tmux.dump();
    }
    EXPECT_EQ(tmux.foregrounds(10).substr(9, 8), std::string(8, 'E')) << "yellow when shown";
}

struct KeyCase {
    const char* what;
    std::vector<std::string> tmuxKeys;  // names for send-keys
    std::string rawBytes;               // or bytes sent as they are
    std::string expected;               // codes as the probe shows them
    int count;                          // keys the probe should count
};

void expectKeys(TmuxSession& tmux, const std::vector<KeyCase>& cases) {
    int received = 0;
    for (const KeyCase& c : cases) {
        if (!c.rawBytes.empty()) {
            tmux.sendBytes(c.rawBytes);
        } else {
            tmux.sendKeys(c.tmuxKeys);
        }
        const std::string log = keysReceived(tmux, received, c.count);
        received += c.count;
        EXPECT_EQ(lastCodes(log, c.count), c.expected) << c.what;
    }
}

TEST_F(Terminal, KeysArriveAsPcKeyCodes) {
    TmuxSession tmux({kProbe});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    expectKeys(
        tmux,
        {
            {"F1 F3 F5 F7", {"F1", "F3", "F5", "F7"}, "", "0,59 0,61 0,63 0,65", 4},
            {"F10 F11 F12", {"F10", "F11", "F12"}, "", "0,68 0,133 0,134", 3},
            {"Shift, Ctrl, Alt with F-keys",
             {"S-F1", "C-F7", "M-F3", "C-S-F10"},
             "",
             "0,59 0,65 0,61 0,68",
             4},
            {"Backspace is 8, Ctrl+H the other erase byte", {"BSpace", "C-h"}, "", "8 127", 2},
            {"Enter, Escape, Tab", {"Enter", "Escape", "Tab"}, "", "13 27 9", 3},
            {"line feed is Enter", {}, "\n", "13", 1},
            {"arrows", {"Up", "Down", "Left", "Right"}, "", "0,72 0,80 0,75 0,77", 4},
            {"editing keys",
             {"Home", "End", "PPage", "NPage", "IC", "DC"},
             "",
             "0,71 0,79 0,73 0,81 0,82 0,83",
             6},
            {"Ctrl+arrow as the arrow", {"C-Up"}, "", "0,72", 1},
            {"letters and brackets", {"a", "Z", "["}, "", "97 90 91", 3},
            {"typed n and N with tilde as code page 437", {}, "ñÑ", "164 165", 2},
            {"no code page 437 form: dropped", {}, "€x", "120", 1},
            {"accented capitals code page 437 lacks come small", {}, "ÁÉÚ", "160 144 163", 3},
            {"a byte that is not UTF-8 is dropped alone",
             {},
             "A\xF1"
             "B\r",
             "65 66 13",
             3},
            {"a character cut short, then Enter", {}, "\xE2\x96\r", "13", 1},
            {"Linux console F1", {}, "\033[[A", "0,59", 1},
            {"rxvt F2", {}, "\033[12~", "0,60", 1},
            {"xterm Shift+F4", {}, "\033[1;2S", "0,62", 1},
            {"unknown sequence swallowed", {}, "\033[57;9uy", "121", 1},
        });
}

// Curses learns the raw sequences after the first screen: keys a quick
// typist sends before the program has even started (while the shell
// sleeps), sequences that only that table knows, still arrive whole.
TEST_F(Terminal, RawSequencesTypedBeforeTheStartArriveWhole) {
    TmuxSession tmux({"sh", "-c", "sleep 0.5; exec " + kProbe});
    tmux.sendBytes("\033[[A\033[12~\033[1;5P");
    EXPECT_EQ(keysReceived(tmux, 0, 3), "0,59 0,60 0,59");
}

TEST_F(Terminal, BackspaceErasesWhenTheTerminalsEraseIsControlH) {
    TmuxSession tmux({"sh", "-c", "stty erase '^H'; exec " + kProbe});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    expectKeys(tmux, {{"Ctrl+H and the Backspace key", {"C-h", "BSpace"}, "", "8 8", 2}});
}

TEST_F(Terminal, KeysTypedDuringPausesAreKeptInOrder) {
    TmuxSession tmux({kProbe, "--pause"});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    tmux.sendText("ABCDE");
    EXPECT_EQ(keysReceived(tmux, 0, 5), "65 66 67 68 69");
}

TEST_F(Terminal, TooSmallShowsANoticeThenTheScreenOnceLargeEnough) {
    TmuxOptions small;
    small.width = 70;
    small.height = 20;
    TmuxSession tmux({kProbe}, small);
    ASSERT_TRUE(tmux.waitForText("AGRANDE LA VENTANA A 80 X 24 COMO MINIMO")) << tmux.dump();
    EXPECT_TRUE(tmux.waitForText("TAMAÑO ACTUAL: 70 X 20")) << tmux.dump();

    tmux.resize(80, 24);
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    EXPECT_EQ(tmux.text(24, 7, 66), "╚" + repeated("═", 64) + "╝") << tmux.dump();
    EXPECT_EQ(tmux.foregrounds(9).substr(9, 16), "0123456789ABCDEF");

    tmux.resize(60, 30);
    EXPECT_TRUE(tmux.waitForText("TAMAÑO ACTUAL: 60 X 30")) << tmux.dump();

    // Larger than needed: the 80x25 screen in the middle.
    tmux.resize(100, 31);
    ASSERT_TRUE(tmux.waitFor([&] { return tmux.text(4, 17, 1) == "╔"; })) << tmux.dump();
    EXPECT_EQ(tmux.text(15, 20, 9), kReady) << tmux.dump();
    // Keys still arrive, and the cursor stands where the model has it.
    tmux.sendKeys({"F7"});
    ASSERT_TRUE(tmux.waitForText("TECLAS: 1 ")) << tmux.dump();
    EXPECT_EQ(tmux.paneFormat("#{cursor_x},#{cursor_y},#{cursor_flag}"), "31,14,1");
}

// The first shrink below 80x24 after start-up: the notice alone, not a
// row of the screen before it, wherever the game's cursor stood.
TEST_F(Terminal, TheFirstShrinkLeavesNothingOfTheScreenBehindTheNotice) {
    TmuxSession tmux({kProbe});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    tmux.sendKeys({"F1"});  // the probe shows its cursor in the middle of the screen
    ASSERT_TRUE(tmux.waitForText("TECLAS: 1 ")) << tmux.dump();
    tmux.resize(80, 10);
    ASSERT_TRUE(tmux.waitForText("TAMAÑO ACTUAL: 80 X 10")) << tmux.dump();
    const std::vector<std::string> rows = tmux.capture();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool notice = rows[r].find("AGRANDE") != std::string::npos ||
                            rows[r].find("TAMAÑO") != std::string::npos;
        if (!notice) {
            EXPECT_EQ(rows[r].find_first_not_of(' '), std::string::npos)
                << "row " << r + 1 << " keeps |" << rows[r] << "|" << tmux.dump();
        }
    }
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Latin-1 Spanish locale of the test's own, made in the directory (the
// machine generates only UTF-8 ones) for LOCPATH to name; false when it
// cannot be made.
bool makeLatin1Locale(const std::string& directory) {
    const std::string command =
        "localedef -i es_ES -f ISO-8859-1 '" + directory + "/es_ES.ISO-8859-1' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A locale that is not UTF-8: the terminal gets its own bytes, lines from
// its line-drawing set, never a C1 control (0x80 to 0x9F); typed bytes are
// read in the same set; and the player is told afterwards how to see it all.
TEST_F(Terminal, ALocaleOutsideUtf8GetsItsOwnBytesAndTheTerminalsLines) {
    struct LocaleCase {
        const char* what;
        std::string environment;  // for env(1)
        std::string typed;        // bytes typed
        std::string codes;        // as the probe shows them
        std::string ownBytes;     // that must be sent
    };
    const testing::ScratchDir scratch("quizroom-bytes");
    const std::string directory = scratch.path().string();
    std::vector<LocaleCase> cases = {
        {"LANG unset (ASCII)", "-u LANG -u LC_ALL -u LC_CTYPE", "\xC3\xB1n", "110", ""},
    };
    if (makeLatin1Locale(directory)) {
        cases.push_back({"ISO-8859-1", "LOCPATH=" + directory + " LC_ALL=es_ES.ISO-8859-1",
                         "\xF1\xD1", "164 165", "\xD1\xF1\xBF"});
    } else {
        ADD_FAILURE() << "localedef could not make a Latin-1 locale";
    }
    const std::string log = directory + "/output";
    for (const LocaleCase& c : cases) {
        TmuxSession tmux(
            {"sh", "-c",
             "sleep 0.5; env " + c.environment + " \"$0\" 2>&1; echo EXIT:$?; exec sleep 60",
             kProbe});
        tmux.recordOutput(log);
        ASSERT_TRUE(tmux.waitForText(kReady, 10.0)) << c.what << tmux.dump();
        tmux.sendBytes(c.typed);
        const int count =
            c.codes.empty() ? 0
                            : 1 + static_cast<int>(std::count(c.codes.begin(), c.codes.end(), ' '));
        EXPECT_EQ(keysReceived(tmux, 0, count), c.codes) << c.what;
        tmux.sendText("Q");
        ASSERT_TRUE(tmux.waitForText("EXIT:0")) << c.what << tmux.dump();
        EXPECT_TRUE(tmux.waitForText("UTF-8 locale")) << c.what << ": the note" << tmux.dump();
        const std::string bytes = fileBytes(log);
        for (unsigned char b : bytes) {
            ASSERT_FALSE(b >= 0x80 && b <= 0x9F) << c.what << ": a C1 control sent";
            if (c.ownBytes.empty()) {
                ASSERT_LT(b, 0x80) << c.what << ": only ASCII";
            }
        }
        for (char b : c.ownBytes) {
            EXPECT_NE(bytes.find(b), std::string::npos)
                << c.what << ": byte " << static_cast<int>(static_cast<unsigned char>(b));
        }
        // The frame's top row in the line-drawing set (tmux's is SO and SI).
        EXPECT_NE(bytes.find("\x0Elqqqq"), std::string::npos) << c.what;
        std::remove(log.c_str());
    }
}

// The probe run by a shell that stays on afterwards and shows the exit
// status, so the terminal can be inspected after the probe ended (tmux
// changes a dead pane's cursor itself).
std::vector<std::string> probeUnderShellCommand() {
    return {"sh", "-c", "trap : INT; \"$0\"; echo EXIT:$?; exec sleep 60", kProbe};
}
TmuxSession probeUnderShell() {
    return TmuxSession(probeUnderShellCommand());
}

int childOf(int pid) {
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    int child = 0;
    children >> child;
    return child;
}

struct SignalCase {
    const char* what;
    int signalNumber;
    std::vector<std::string> keys;  // sent instead of kill() when given
};

// The probe under a shell that records the terminal's modes (stty -a)
// before the probe starts and once it has ended, in the two files given.
std::vector<std::string> probeBetweenSttyCommand(const std::string& before,
                                                 const std::string& after) {
    return {"sh", "-c",
            "trap : INT; stty -a > '" + before + "'; \"$0\"; echo EXIT:$?; stty -a > '" + after +
                "'; exec sleep 60",
            kProbe};
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(Terminal, SignalsRestoreTheTerminalAndEndTheProgramBySignal) {
    // Every signal whose default action ends a process.
    const std::vector<SignalCase> cases = {
        {"SIGHUP", SIGHUP, {}},   {"Ctrl-C", SIGINT, {"C-c"}},  {"SIGQUIT", SIGQUIT, {}},
        {"SIGILL", SIGILL, {}},   {"SIGTRAP", SIGTRAP, {}},     {"SIGABRT", SIGABRT, {}},
        {"SIGBUS", SIGBUS, {}},   {"SIGFPE", SIGFPE, {}},       {"SIGSEGV", SIGSEGV, {}},
        {"SIGUSR1", SIGUSR1, {}}, {"SIGUSR2", SIGUSR2, {}},     {"SIGPIPE", SIGPIPE, {}},
        {"SIGALRM", SIGALRM, {}}, {"SIGTERM", SIGTERM, {}},     {"SIGXCPU", SIGXCPU, {}},
        {"SIGXFSZ", SIGXFSZ, {}}, {"SIGVTALRM", SIGVTALRM, {}}, {"SIGPROF", SIGPROF, {}},
        {"SIGSYS", SIGSYS, {}},
    };
    // All probes start at once; each is then ended in turn.
    const testing::ScratchDir scratch("quizroom-stty");
    auto modesFile = [&](std::size_t i, const char* when) {
        return (scratch / (std::to_string(i) + when)).string();
    };
    std::vector<std::unique_ptr<TmuxSession>> probes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        probes.push_back(std::make_unique<TmuxSession>(
            probeBetweenSttyCommand(modesFile(i, ".before"), modesFile(i, ".after"))));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SignalCase& c = cases[i];
        TmuxSession& tmux = *probes[i];
        ASSERT_TRUE(tmux.waitForText(kReady)) << c.what << tmux.dump();
        // In the program: the alternate screen with the cursor hidden.
        ASSERT_EQ(tmux.paneFormat("#{alternate_on},#{cursor_flag}"), "1,0") << c.what;
        if (c.keys.empty()) {
            const int probe = childOf(tmux.panePid());
            ASSERT_GT(probe, 0) << c.what;
            ::kill(probe, c.signalNumber);
        } else {
            tmux.sendKeys(c.keys);
        }
        const std::string status = "EXIT:" + std::to_string(128 + c.signalNumber);
        ASSERT_TRUE(tmux.waitForText(status)) << c.what << tmux.dump();
        EXPECT_EQ(tmux.paneFormat("#{alternate_on},#{cursor_flag}"), "0,1")
            << c.what << ": normal screen and cursor back";
        // The modes the shell had (echo, canonical input, the erase key...).
        ASSERT_TRUE(tmux.waitFor([&] { return !fileText(modesFile(i, ".after")).empty(); }))
            << c.what;
        EXPECT_EQ(fileText(modesFile(i, ".after")), fileText(modesFile(i, ".before")))
            << c.what << ": the terminal's modes as the shell had them";
    }
}

// Terminals with no alternate screen: the shell's prompt after Ctrl-C or a
// signal comes at the start of the bottom row, below the picture, not in
// it; and where the cursor cannot be hidden it waits in the bottom right.
TEST_F(Terminal, WithoutAnAlternateScreenTheShellGoesOnBelowThePicture) {
    struct TermCase {
        const char* term;
        bool hidesCursor;
    };
    for (const TermCase& t : {TermCase{"linux", true}, TermCase{"vt100", false},
                              TermCase{"vt220", true}, TermCase{"ansi", false}}) {
        for (const bool byKill : {false, true}) {
            const std::string what = std::string(t.term) + (byKill ? ", SIGTERM" : ", Ctrl-C");
            TmuxOptions options;
            options.term = t.term;
            TmuxSession tmux(probeUnderShellCommand(), options);
            ASSERT_TRUE(tmux.waitForText(kReady)) << what << tmux.dump();
            if (!t.hidesCursor) {
                EXPECT_EQ(tmux.paneFormat("#{cursor_x},#{cursor_y}"), "79,24")
                    << what << ": the hidden cursor parked";
            }
            if (byKill) {
                ::kill(childOf(tmux.panePid()), SIGTERM);
            } else {
                tmux.sendKeys({"C-c"});
            }
            const std::string status = byKill ? "EXIT:143" : "EXIT:130";
            ASSERT_TRUE(tmux.waitForText(status)) << what << tmux.dump();
            bool found = false;
            for (const std::string& row : tmux.capture()) {
                if (row.find(status) != std::string::npos) {
                    found = true;
                    EXPECT_EQ(row.find_last_not_of(' ') + 1, status.size())
                        << what << ": |" << row << "|" << tmux.dump();
                }
            }
            EXPECT_TRUE(found) << what;
        }
    }
}

TEST_F(Terminal, ASignalIgnoredAtTheStartStaysIgnored) {
    // As under nohup: the program does not turn an ignored hang-up into one
    // that ends it.
    TmuxSession tmux({"sh", "-c", "trap '' HUP; \"$0\"; echo EXIT:$?; exec sleep 60", kProbe});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    const int probe = childOf(tmux.panePid());
    ASSERT_GT(probe, 0);
    ::kill(probe, SIGHUP);
    tmux.sendKeys({"F1"});
    ASSERT_TRUE(tmux.waitForText("TECLAS: 1 ")) << "still running" << tmux.dump();
    tmux.sendText("Q");
    EXPECT_TRUE(tmux.waitForText("EXIT:0")) << tmux.dump();
}

TEST_F(Terminal, NormalEndLeavesTheTerminalAsItWas) {
    TmuxSession tmux = probeUnderShell();
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    tmux.sendText("Q");
    ASSERT_TRUE(tmux.waitForText("EXIT:0")) << tmux.dump();
    EXPECT_EQ(tmux.paneFormat("#{alternate_on},#{cursor_flag}"), "0,1");
}

TEST_F(Terminal, CtrlZSuspendsAndTheResumedProgramRedraws) {
    TmuxSession tmux({"bash", "--norc", "--noprofile", "-i"});
    // The prompt, whatever it looks like.
    ASSERT_TRUE(tmux.waitFor([&] {
        return tmux.row(1).find_first_not_of(' ') != std::string::npos;
    })) << tmux.dump();
    tmux.sendText("'" + kProbe + "'");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    tmux.sendKeys({"C-z"});
    ASSERT_TRUE(tmux.waitForText("Stopped")) << tmux.dump();
    EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0") << "the shell's screen while suspended";
    tmux.sendText("fg");
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    EXPECT_EQ(tmux.row(1),
              std::string(6, ' ') + "╔" + repeated("═", 64) + "╗" + std::string(8, ' '))
        << tmux.dump();
    tmux.sendKeys({"F5"});
    EXPECT_EQ(keysReceived(tmux, 0, 1), "0,63") << "keys arrive after the resume";
    tmux.sendText("Q");
    tmux.sendText("echo EXIT:$?");
    tmux.sendKeys({"Enter"});
    EXPECT_TRUE(tmux.waitForText("EXIT:0")) << tmux.dump();
}

TEST_F(Terminal, ClockIsLocalSecondsSinceMidnight) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long expected = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    TmuxSession tmux({kProbe});
    ASSERT_TRUE(tmux.waitForText("RELOJ: ")) << tmux.dump();
    const long shown = std::stol(tmux.text(15, 17, 6));
    // Within a few seconds (or just past midnight, where it keeps counting up).
    EXPECT_TRUE(std::labs(shown - expected) <= 3 || expected < 3) << shown << " vs " << expected;
}

TEST_F(Terminal, StdoutNotATerminalGivesStatusTwo) {
    TmuxSession tmux({"sh", "-c", "\"$0\" >/dev/null; echo EXIT:$?; exec sleep 60", kProbe});
    ASSERT_TRUE(tmux.waitForText("EXIT:2")) << tmux.dump();
    EXPECT_TRUE(tmux.waitForText("must be a terminal")) << tmux.dump();
    EXPECT_EQ(tmux.paneFormat("#{alternate_on}"), "0");
}

TEST_F(Terminal, EightColourTerminalShowsBrightColoursAsBold) {
    TmuxOptions eight;
    eight.term = "screen";
    TmuxSession tmux({kProbe}, eight);
    ASSERT_TRUE(tmux.waitForText(kReady)) << tmux.dump();
    EXPECT_EQ(tmux.foregrounds(9).substr(9, 16), "0123456789ABCDEF");
    EXPECT_EQ(tmux.text(8, 10, 6), "☺☻♥ Ñ ");
}

TEST(TerminalWithout, NoTerminalMeansAMessageAndStatusTwo) {
    const ProgramResult result = runWithoutTerminal({kProbe});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find("terminal"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("\033"), std::string::npos) << "no curses output";
}

}  // namespace
}  // namespace qr::testing
