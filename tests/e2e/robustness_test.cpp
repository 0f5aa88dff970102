// The real game where things go wrong around it: terminals too small or
// resized mid-turn, signals at each stage, streams that are no terminal, no
// sound card, a bad audio path or command line, a paste flooding an answer,
// and a bank holding every byte value.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"
#include "screen/charset/cp437.h"

namespace qr::e2e {
namespace {

class Robustness : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
};

TEST_F(Robustness, TooSmallTerminalShowsANoticeThenTheGameOnceEnlarged) {
    TmuxOptions small;
    small.width = 70;
    small.height = 20;
    TmuxSession tmux(gameUnderShell({"--mute"}), small);
    ASSERT_TRUE(showsSomewhere(tmux, "AGRANDE LA VENTANA A 80 X 24 COMO MINIMO"));
    ASSERT_TRUE(showsSomewhere(tmux, "TAMAÑO ACTUAL: 70 X 20"));
    tmux.resize(79, 24);
    ASSERT_TRUE(showsSomewhere(tmux, "TAMAÑO ACTUAL: 79 X 24"));

    // 80 x 24 is enough: row 25, which the game never writes, is not needed.
    tmux.resize(80, 24);
    ASSERT_TRUE(shows(tmux, 6, 34, "PARA EMPEZAR", kTitleWait));
    EXPECT_TRUE(shows(tmux, 11, 7, "╔════"));
    EXPECT_TRUE(showsColours(tmux, 11, 7, "EEEE"));
    EXPECT_TRUE(shows(tmux, 5, 33, "PULSE  ESPACIO"));
    tmux.sendKeys({"Space"});
    ASSERT_TRUE(shows(tmux, 7, 9, "PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS."));
    EXPECT_TRUE(shows(tmux, 24, 7, "╚════"));
    EXPECT_TRUE(editingAt(tmux, 22, 39));
}

TEST_F(Robustness, ResizeDuringATimedAnswerRedrawsAndTheEntryAndCountdownGoOn) {
    TempDir bank;
    writeSameAnswerBank(bank.path(), "ABCD");
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank.path()}));
    ASSERT_TRUE(passTitle(tmux));
    ASSERT_TRUE(setUp(tmux, {"EVA"}, "40", "15"));
    std::string question;
    ASSERT_TRUE(startTurn(tmux, question));
    tmux.sendText("ab");
    ASSERT_TRUE(shows(tmux, 21, 30, "AB "));
    const double before = countdown(tmux);
    // While the countdown changes, the cursor stays in the answer box.
    for (int sample = 0; sample < 10; ++sample) {
        ASSERT_EQ(tmux.paneFormat("#{cursor_flag},#{cursor_x},#{cursor_y}"), "1,31,20")
            << "sample " << sample << tmux.dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(130));
    }

    // Larger: the 80x25 screen stands in the middle, 10 columns and 2 rows in.
    tmux.resize(100, 30);
    ASSERT_TRUE(shows(tmux, 3, 17, "╔═══")) << "frame redrawn in the middle";
    EXPECT_TRUE(shows(tmux, 23, 40, "AB "));
    EXPECT_TRUE(editingAt(tmux, 23, 42));
    ASSERT_TRUE(eventually(tmux, "the countdown going on in the moved box", [&] {
        const double now = countdown(tmux, 2, 10);
        return now > 0 && now < before - 0.5;
    }));
    tmux.sendText("c");
    EXPECT_TRUE(shows(tmux, 23, 40, "ABC "));

    // Too small: the notice, while the turn waits underneath.
    tmux.resize(60, 20);
    ASSERT_TRUE(showsSomewhere(tmux, "AGRANDE LA VENTANA A 80 X 24 COMO MINIMO"));

    tmux.resize(80, 25);
    ASSERT_TRUE(shows(tmux, 21, 30, "ABC "));
    EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
    EXPECT_TRUE(editingAt(tmux, 21, 33));
    const double after = countdown(tmux);
    EXPECT_TRUE(after > 0 && after < before - 0.5)
        << "countdown " << before << " before the resizes, " << after << " after";
    EXPECT_TRUE(shows(tmux, 7, 29, "EVA       , POR"));

    tmux.sendText("d");
    tmux.sendKeys({"Enter"});
    // ABCD is the stored answer: the entry kept every key across the resizes.
    ASSERT_TRUE(eventually(tmux, "praise for the answer ABCD", [&] {
        const std::string m = messageInField(tmux);
        return m == "MUY BIEN!" || m == "EXCELENTE!" || m == "BRAVO!";
    }));
    EXPECT_TRUE(showsColours(tmux, 21, 30, "3"));
}

struct SignalCase {
    const char* signalName;
    int signalNumber;
    bool byKey;  // Ctrl-C typed on the terminal instead of kill()
    enum Stage { kTitle, kSetup, kAnswer } stage;
};

const char* stageName(SignalCase::Stage stage) {
    return stage == SignalCase::kTitle ? "title" : stage == SignalCase::kSetup ? "setup" : "answer";
}

// Takes a game from its start to the stage, where it waits for keys.
::testing::AssertionResult reachStage(TmuxSession& tmux, SignalCase::Stage stage) {
    if (stage == SignalCase::kTitle) {
        return shows(tmux, 6, 34, "PARA EMPEZAR", kTitleWait);
    }
    if (auto r = passTitle(tmux); !r)
        return r;
    if (stage == SignalCase::kSetup) {
        // In the middle of typing the first name, the cursor shown.
        if (auto r = editingAt(tmux, 22, 39); !r)
            return r;
        tmux.sendText("1");
        tmux.sendKeys({"Enter"});
        if (auto r = cursorHidden(tmux); !r)
            return r;
        tmux.sendText("s");
        if (auto r = editingAt(tmux, 22, 35); !r)
            return r;
        tmux.sendText("eva");
        return shows(tmux, 22, 35, "EVA");
    }
    if (auto r = setUp(tmux, {"EVA"}, "20", "15"); !r)
        return r;
    std::string question;
    if (auto r = startTurn(tmux, question); !r)
        return r;
    tmux.sendText("ab");
    return shows(tmux, 21, 30, "AB");
}

TEST_F(Robustness, SignalsAtEachStageRestoreTheTerminalAndLeaveAValidWav) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const std::vector<SignalCase> cases = {
        {"SIGTERM", SIGTERM, false, SignalCase::kTitle},
        {"SIGTERM", SIGTERM, false, SignalCase::kSetup},
        {"SIGTERM", SIGTERM, false, SignalCase::kAnswer},
        {"SIGINT", SIGINT, true, SignalCase::kTitle},
        {"SIGINT", SIGINT, false, SignalCase::kSetup},
        {"SIGINT", SIGINT, true, SignalCase::kAnswer},
        {"SIGHUP", SIGHUP, false, SignalCase::kTitle},
        {"SIGHUP", SIGHUP, false, SignalCase::kSetup},
        {"SIGHUP", SIGHUP, false, SignalCase::kAnswer},
    };
    TempDir files;
    writeSameAnswerBank(files.path(), "AGUA");
    // All games start at once and wait at their title; each is then taken
    // to its stage in turn, so the cases cost little more than one.
    std::vector<std::unique_ptr<TmuxSession>> games;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        games.push_back(std::make_unique<TmuxSession>(
            gameUnderShell({"--mute", "--data-prefix", files.path(), "--audio-out",
                            files.path() + "sound" + std::to_string(i) + ".wav"})));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SignalCase& c = cases[i];
        SCOPED_TRACE(std::string(c.signalName) + " at the " + stageName(c.stage) +
                     (c.byKey ? ", typed as Ctrl-C" : ""));
        TmuxSession& tmux = *games[i];
        ASSERT_TRUE(reachStage(tmux, c.stage));
        ASSERT_EQ(tmux.paneFormat("#{alternate_on}"), "1");
        if (c.byKey) {
            tmux.sendKeys({"C-c"});
        } else {
            const int pid = gamePid(tmux);
            ASSERT_GT(pid, 0);
            ::kill(pid, c.signalNumber);
        }
        EXPECT_TRUE(endedRestored(tmux, 128 + c.signalNumber));
        double seconds = 0;
        EXPECT_TRUE(validWav(files.path() + "sound" + std::to_string(i) + ".wav", seconds));
        // Written in real time from the start: at least the company sequence.
        EXPECT_GT(seconds, 5.0);
    }
}

TEST_F(Robustness, NoTerminalOnAStreamGivesAMessageAndStatusTwo) {
    TempDir files;
    // Input not a terminal, output the terminal: nothing on it but the shell's line.
    {
        TmuxSession tmux(gameUnderShell({"--mute"}, "</dev/null 2>" + files.path() + "err"));
        ASSERT_TRUE(endedRestored(tmux, 2));
        EXPECT_EQ(trimRight(tmux.row(1)), "EXIT:2") << tmux.dump();
        EXPECT_EQ(trimRight(tmux.row(2)), "") << tmux.dump();
        std::ifstream err(files.path() + "err");
        std::string message;
        std::getline(err, message);
        EXPECT_NE(message.find("needs a terminal"), std::string::npos) << message;
    }
    // Output not a terminal: the message on the terminal, nothing in the file.
    {
        TmuxSession tmux(gameUnderShell({"--mute"}, ">" + files.path() + "out"));
        ASSERT_TRUE(endedRestored(tmux, 2));
        EXPECT_TRUE(showsSomewhere(tmux, "needs a terminal"));
        std::ifstream out(files.path() + "out");
        EXPECT_EQ(out.peek(), std::ifstream::traits_type::eof()) << "stdout must stay empty";
    }
    // Neither: a pipe in, pipes out.
    const Outcome piped = runApart({kGame}, "s\n\n");
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.out, "");
    EXPECT_NE(piped.err.find("needs a terminal"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find('\033'), std::string::npos) << "no terminal control in the message";
}

// The voluntary context switches of a process so far: each one a wake-up.
long wakeUps(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::stol(line.substr(line.find(':') + 1));
        }
    }
    return -1;
}

bool running(int pid) {
    return ::kill(pid, 0) == 0;
}

// As under nohup: SIGHUP ignored, then the terminal goes away. The game
// ends as the hangup would have ended it, wherever it was: the sound's file
// whole, status 129 (what a shell shows for a hangup), a line on the error
// output; not asleep (or spinning) for ever with nobody to see it.
TEST_F(Robustness, ATerminalGoneWhileHangupsAreIgnoredEndsTheGameWithStatus129) {
    enum Stage { kPresentation, kSetup, kTooSmall };
    struct Case {
        const char* what;
        Stage stage;
    };
    const Case cases[] = {
        {"during the company sequence", kPresentation},
        {"at the first setup entry", kSetup},
        {"at the too-small notice, the game standing still", kTooSmall},
    };
    TempDir files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = files.path() + std::to_string(static_cast<int>(c.stage));
        int pid = 0;
        {
            TmuxOptions size;
            if (c.stage == kTooSmall) {
                size.width = 60;
                size.height = 20;
            }
            // The shell ignores the hangup too, so it outlives the terminal
            // and keeps the game's status.
            TmuxSession tmux(
                std::vector<std::string>{
                    "sh", "-c",
                    "trap '' HUP; \"$0\" \"$@\" 2>" + base + ".err; echo $? >" + base + ".status",
                    kGame, "--mute", "--audio-out", base + ".wav"},
                size);
            ASSERT_TRUE(tmux.started());
            if (c.stage == kPresentation) {
                ASSERT_TRUE(tmux.waitForText("P R E S E N T A", kTitleWait)) << tmux.dump();
            } else if (c.stage == kSetup) {
                ASSERT_TRUE(passTitle(tmux));
                ASSERT_TRUE(editingAt(tmux, 22, 39));
            } else {
                ASSERT_TRUE(showsSomewhere(tmux, "AGRANDE LA VENTANA A 80 X 24 COMO MINIMO"));
                // More keys than the game reads ahead: the rest wait in the
                // terminal, unread, and the game still sees it go.
                tmux.sendText(std::string(100, 'x'));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            pid = gamePid(tmux);
        }  // the tmux server ends, and the terminal with it
        ASSERT_GT(pid, 0);
        const auto start = std::chrono::steady_clock::now();
        while (running(pid) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (running(pid)) {
            const long before = wakeUps(pid);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const long after = wakeUps(pid);
            ::kill(pid, SIGKILL);
            FAIL() << "still running 10 s after its terminal went away; " << after - before
                   << " wake-ups in the next 2 s";
        }
        std::string status;
        for (int tries = 0; tries < 250 && status.empty(); ++tries) {
            std::ifstream(base + ".status") >> status;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(status, "129");
        std::ifstream err(base + ".err");
        const std::string said((std::istreambuf_iterator<char>(err)),
                               std::istreambuf_iterator<char>());
        EXPECT_NE(said.find("quizroom: the terminal was hung up or closed"), std::string::npos)
            << said;
        double seconds = 0;
        EXPECT_TRUE(validWav(base + ".wav", seconds));
        if (c.stage != kTooSmall) {
            EXPECT_GT(seconds, 1.0) << "the sound up to the end, in real time";
        }
    }
}

TEST_F(Robustness, WithoutASoundCardTheGameRunsSilentlyAndPrintsNothing) {
    // No --mute and no --audio-out: the game tries the sound card.
    TmuxSession tmux(gameUnderShell({}));
    // Only the company name (rows 4 to 8) and the two lines under it, on the
    // one capture that shows the sequence, however slowly the machine runs.
    const CapturedScreen company = tmux.captureWhenShown(14, 33, "P R E S E N T A", kTitleWait);
    ASSERT_FALSE(company.empty()) << tmux.dump();
    for (int row = 1; row <= 25; ++row) {
        if ((row >= 4 && row <= 8) || row == 12 || row == 14)
            continue;
        EXPECT_EQ(trimRight(capturedText(company, row, 1, 80)), "") << "row " << row << tmux.dump();
    }
    ASSERT_TRUE(passTitle(tmux));
    EXPECT_TRUE(editingAt(tmux, 22, 39));
    ::kill(gamePid(tmux), SIGTERM);
    ASSERT_TRUE(endedRestored(tmux, 128 + SIGTERM));
    // Back on the shell's screen: nothing but the shell's own lines and,
    // where there is no sound card, the game's one notice of it, so the
    // audio library wrote nothing before the screen started or after it.
    const std::vector<std::string> rows = tmux.capture();
    bool inNotice = false;
    int notices = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string line = trimRight(rows[r]);
        if (line.rfind("quizroom: no sound device was found", 0) == 0) {
            inNotice = true;
            ++notices;
        }
        // The shell's report of the signal and its own line end the notice.
        if (line.empty() || line == "Terminated" || line == "EXIT:143") {
            inNotice = false;
            continue;
        }
        EXPECT_TRUE(inNotice) << "row " << r + 1 << tmux.dump();
    }
    EXPECT_LE(notices, 1) << tmux.dump();
}

TEST_F(Robustness, AnAudioFileThatCannotBeWrittenIsReportedBeforeTheScreenStarts) {
    TempDir files;
    std::ofstream(files.path() + "plain") << "not a directory\n";
    const std::vector<std::string> paths = {
        "/nonexistent/dir/out.wav",
        files.path(),                    // a directory
        files.path() + "plain/out.wav",  // under a regular file
    };
    std::vector<std::unique_ptr<TmuxSession>> games;
    for (const std::string& path : paths) {
        games.push_back(
            std::make_unique<TmuxSession>(gameUnderShell({"--mute", "--audio-out", path})));
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        ASSERT_TRUE(endedRestored(*games[i], 2));
        EXPECT_TRUE(showsSomewhere(*games[i], "cannot write the audio file"));
        EXPECT_TRUE(showsSomewhere(*games[i], paths[i]));
    }
}

TEST(RobustnessCommandLine, WrongOptionsAreToldInOneLineWithAPointerToTheHelp) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},       {"-m"},       {"mute"},         {"--mute", "--nope"},
        {"--data-prefix"}, {"--help=x"}, {"--audio-out="},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> command = {kGame};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const Outcome outcome = runApart(command, "");
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "") << "nothing on stdout";
        // The fault, then where the help is: not the whole help over it.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("quizroom: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find("\nTry 'quizroom --help' for more information.\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.err.find('\033'), std::string::npos);
    }
}

TEST_F(Robustness, APasteOfAThousandCharactersKeepsTwentyAndBreaksNothing) {
    TempDir bank;
    writeSameAnswerBank(bank.path(), "AGUA");
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank.path()}));
    ASSERT_TRUE(passTitle(tmux));
    ASSERT_TRUE(setUp(tmux, {"EVA"}, "20", "15"));
    std::string question;
    ASSERT_TRUE(startTurn(tmux, question));
    // Braces and the tilde are refused by the editor, ñ too; the rest is kept
    // until the line is full.
    const std::string piece = "the quick {brown} fox ~ jumps ñ over the lazy dog | 0123456789 ";
    std::string paste;
    while (paste.size() < 1000) paste += piece;
    paste.resize(1000);
    tmux.sendText(paste);
    ASSERT_TRUE(shows(tmux, 21, 30, "THE QUICK BROWN FOX   │"));
    EXPECT_TRUE(editingAt(tmux, 21, 50));
    EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
    const double first = countdown(tmux);
    EXPECT_TRUE(eventually(tmux, "the countdown going on", [&] {
        const double now = countdown(tmux);
        return now > 0 && now < first - 0.5;
    }));

    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(
        eventually(tmux, "QUE LASTIMA!", [&] { return messageInField(tmux) == "QUE LASTIMA!"; }));
    ASSERT_TRUE(
        eventually(tmux, "the answer shown", [&] { return messageInField(tmux) == "AGUA"; }));
    ASSERT_TRUE(pressUntil(tmux, "Space", [&] {
        return tmux.text(23, 23, 35) == " CUANDO ESTE LISTO PULSE  UNA TECLA";
    }));
    EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
    // None of the pasted keys is left over for the next answer.
    ASSERT_TRUE(startTurn(tmux, question));
    EXPECT_EQ(answerField(tmux), "") << tmux.dump();
    tmux.sendText("agua");
    ASSERT_TRUE(shows(tmux, 21, 30, "AGUA "));
    tmux.sendKeys({"Enter"});
    EXPECT_TRUE(eventually(tmux, "praise", [&] {
        const std::string m = messageInField(tmux);
        return m == "MUY BIEN!" || m == "EXCELENTE!" || m == "BRAVO!";
    }));
}

// A bank whose fields hold every byte value: each question is 39 bytes, a
// blank, and 40 bytes, so it wraps onto rows 13 and 15 at that blank; the
// flag byte is a digit for some records and some other byte for the rest.
struct ByteRecord {
    RawRecord raw;
    std::string row13, row15, answer;  // as the screen should show them, UTF-8
    bool graphic;
};

std::string shownBytes(std::string bytes) {
    for (char& c : bytes) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c == '@')
            c = static_cast<char>(165);
    }
    return cp437ToUtf8(bytes);
}

std::vector<ByteRecord> everyByteBank() {
    std::string nonBlank;  // every byte value but the blank
    for (int b = 0; b < 256; ++b) {
        if (b != ' ')
            nonBlank += static_cast<char>(b);
    }
    auto take = [&](std::size_t from, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += nonBlank[(from + i) % nonBlank.size()];
        return out;
    };
    const std::string flags = std::string("\0007\377\0330a\n5 9", 10) + "\r@1\t~";
    std::vector<ByteRecord> records;
    for (std::size_t k = 0; k < 15; ++k) {
        const std::string first = take(k * 79, 39);
        const std::string second = take(k * 79 + 39, 40);
        // The answer: 20 bytes with a blank inside, its last byte not blank.
        const std::string answer = take(k * 19 + 100, 9) + " " + take(k * 19 + 109, 10);
        ByteRecord record;
        record.raw.questionField =
            std::string(1, flags[k]) + take(k * 7 + 3, 1) + first + " " + second;
        record.raw.answerField = answer;
        record.row13 = shownBytes(first);
        record.row15 = shownBytes(second);
        record.answer = shownBytes(answer);
        record.graphic = flags[k] >= '1' && flags[k] <= '9';
        records.push_back(record);
    }
    return records;
}

TEST_F(Robustness, ABankWithEveryByteValueIsShownWithoutBreakingTheScreen) {
    const std::vector<ByteRecord> records = everyByteBank();
    TempDir bank;
    std::vector<RawRecord> raw;
    for (const ByteRecord& r : records) raw.push_back(r.raw);
    writeRawBank(bank.path(), raw, "15");
    TmuxSession tmux(gameUnderShell({"--mute", "--data-prefix", bank.path()}));
    ASSERT_TRUE(passTitle(tmux));
    ASSERT_TRUE(setUp(tmux, {"EVA"}, "20", "15"));

    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        ASSERT_TRUE(shows(tmux, 23, 23, " CUANDO ESTE LISTO PULSE  UNA TECLA"));
        const bool graphicLine =
            tmux.row(13).find("TENGA LISTO EL EQUIPO GRAFICO") != std::string::npos;
        EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
        std::string question;
        ASSERT_TRUE(startTurn(tmux, question));
        const ByteRecord* shown = nullptr;
        for (const ByteRecord& r : records) {
            if (tmux.text(13, 9, 39) == r.row13)
                shown = &r;
        }
        ASSERT_NE(shown, nullptr) << "row 13 is none of the questions" << tmux.dump();
        EXPECT_EQ(tmux.text(13, 9, 64), shown->row13 + std::string(25, ' '));
        EXPECT_EQ(tmux.text(15, 9, 64), shown->row15 + std::string(24, ' '));
        EXPECT_EQ(graphicLine, shown->graphic) << "the graphic line follows the flag byte";
        EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();

        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(
            eventually(tmux, "LO SIENTO!", [&] { return messageInField(tmux) == "LO SIENTO!"; }));
        ASSERT_TRUE(eventually(tmux, "the stored answer",
                               [&] { return tmux.text(21, 30, 20) == shown->answer; }));
        EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
        ASSERT_TRUE(pressUntil(tmux, "Space", [&] { return answerField(tmux).empty(); }));
    }
}

}  // namespace
}  // namespace qr::e2e
