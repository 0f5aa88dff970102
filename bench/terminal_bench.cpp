// What the terminal console costs: CPU share of one core and wake-ups while the game
// waits, and bytes sent to the terminal for one screen change against a
// full repaint, beside the least the cheapest sequences take. The console
// runs in a child on a pseudo-terminal of 80x25;
// the parent counts every byte the child's terminal receives.
//
//   terminal_bench [seconds per idle measurement, default 5] [TERM, default xterm-256color]

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "game/game.h"
#include "layout/frames.h"
#include "questions/data_files.h"
#include "screen/catalogue.h"
#include "screen/charset/cp437.h"
#include "screen/platform/terminal_console.h"
#include "sound/sound_device.h"

namespace {

class NoFiles : public qr::FileSystem {
  public:
    std::unique_ptr<qr::DataFile> open(const std::string&) override { return nullptr; }
};

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The child tells the parent a phase is over ("name|result") and waits for
// the parent to have counted the phase's bytes before going on.
struct Channel {
    int toParent;
    int fromParent;
    void mark(const std::string& phase, const std::string& result = "") const {
        const std::string line = phase + "|" + result + "\n";
        if (write(toParent, line.data(), line.size()) < 0) {
            _exit(3);
        }
        char go;
        if (read(fromParent, &go, 1) != 1) {
            _exit(3);
        }
    }
};

std::string percent(double cpu, double wall) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %% of one core (%.3f s CPU in %.1f s)",
                  100.0 * cpu / wall, cpu, wall);
    return text;
}

long wakeUpsSoFar() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    return 0;
}

// Waits as the game does for a key, for the given time: each pass does its
// work, polls, then waits until the moment the pass gives (or the end).
// Gives the CPU share and the wake-ups a second beside the least needed.
template <typename Pass>
std::string measureWaiting(qr::TerminalConsole& console, double seconds, double least, Pass pass) {
    const double cpuStart = cpuSeconds();
    const long wakeStart = wakeUpsSoFar();
    const double start = monotonicSeconds();
    const double end = console.clock() + seconds;
    while (console.clock() < end) {
        const double next = pass();
        console.pollKey();
        console.awaitKey(std::min(next, end));
    }
    const double wall = monotonicSeconds() - start;
    char wakes[96];
    std::snprintf(wakes, sizeof wakes, ", %.1f wake-ups a second (least %.1f)",
                  static_cast<double>(wakeUpsSoFar() - wakeStart) / wall, least);
    return percent(cpuSeconds() - cpuStart, wall) + wakes;
}

void runChild(const Channel& channel, double seconds) {
    qr::TerminalConsole console;
    qr::SilentSound sound;
    NoFiles files;
    qr::Game game(console, sound, files);
    qr::loadCatalogue(game);

    qr::drawStandardScreen(game);
    console.setColours(qr::kLightGreen, qr::kBlack);
    console.moveCursor(12, 10, false);
    console.write("NUMERO DE JUGADORES : 2");
    console.pollKey();
    channel.mark("first screen (standard screen and a line)");

    // One ticker step: 78 characters of a row change.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    auto tickerStep = [&](int step) {
        std::string row;
        for (int i = 0; i < 78; ++i) {
            row += letters[static_cast<std::size_t>((i + step) % 26)];
        }
        console.setColours(qr::kYellow, qr::kBlack);
        console.moveCursor(24, 2, false);
        console.write(row);
    };
    tickerStep(0);
    console.pollKey();
    channel.mark("priming ticker row");
    tickerStep(1);
    console.pollKey();
    // The least on an xterm: CR, ESC [ C to column 2, ESC [ P, ESC [ 78 G and
    // the new letter.
    channel.mark("one ticker step (78 characters on row 24)",
                 "least 13 bytes (CR, a move on, delete-character, a move, one cell)");
    for (int step = 2; step < 12; ++step) {
        tickerStep(step);
        console.pollKey();
    }
    channel.mark("ten ticker steps");

    console.setColours(qr::kYellow, qr::kBlack);
    console.moveCursor(10, 55, false);
    console.write("20.0");
    console.pollKey();
    channel.mark("priming countdown");
    console.moveCursor(10, 55, false);
    console.write("19.9");
    console.moveCursor(21, 30, true);
    console.pollKey();
    channel.mark("one countdown step (4 characters, cursor back)",
                 "least 16 bytes and the cursor shown (sc, a move, 4 cells, rc; cnorm)");

    console.redrawAll();
    channel.mark("full repaint of this screen");

    // A screen full to the last cell, in changing colours, as the worst case.
    const std::string shades = qr::cp437("░▒▓█╬═║");
    for (int row = 1; row <= 24; ++row) {
        console.moveCursor(row, 1, false);
        for (int column = 1; column <= 80; ++column) {
            console.setColours((row + column) % 15 + 1, qr::kBlack);
            console.write(
                std::string(1, shades[static_cast<std::size_t>((row * 80 + column) % 7)]));
        }
    }
    console.pollKey();
    channel.mark("filling every cell of rows 1-24");
    console.redrawAll();
    channel.mark("full repaint of the filled screen");
    tickerStep(12);
    console.pollKey();
    channel.mark("one ticker step on the filled screen");

    // The flush before every prompt: ten polls that must not wait.
    const double flushStart = monotonicSeconds();
    for (int i = 0; i < 10; ++i) {
        console.pollKey();
    }
    char flush[64];
    std::snprintf(flush, sizeof flush, "%.1f microseconds for the ten polls",
                  1e6 * (monotonicSeconds() - flushStart));
    channel.mark("flushing the keyboard", flush);

    channel.mark("idle: waiting for a key, nothing to show",
                 measureWaiting(console, seconds, 0, [] { return qr::kNoDeadline; }));

    const double sleepCpu = cpuSeconds();
    const long sleepWakes = wakeUpsSoFar();
    const double sleepStart = monotonicSeconds();
    while (monotonicSeconds() - sleepStart < seconds) {
        qr::shortPause(game);
    }
    const double sleepWall = monotonicSeconds() - sleepStart;
    char pauses[96];
    std::snprintf(pauses, sizeof pauses, ", %.1f wake-ups a second (least %.1f)",
                  static_cast<double>(wakeUpsSoFar() - sleepWakes) / sleepWall, 1 / 0.15);
    channel.mark("idle: pausing (0.15 s pauses, nothing to show)",
                 percent(cpuSeconds() - sleepCpu, sleepWall) + pauses);

    console.setColours(qr::kBlinking + qr::kYellow, qr::kBlack);
    console.moveCursor(19, 25, false);
    console.write("RESPUESTA NO COMPUTABLE!");
    channel.mark("idle: waiting for a key, 24 blinking cells",
                 measureWaiting(console, seconds, 1 / 0.45, [] { return qr::kNoDeadline; }));

    console.setColours(qr::kLightGrey, qr::kBlack);
    console.moveCursor(19, 25, false);
    console.write(std::string(24, ' '));
    const double deadline = console.clock() + 60.0;
    channel.mark("timed entry: countdown redrawn at every tenth",
                 measureWaiting(console, seconds, 10, [&] {
                     const double remaining = deadline - console.clock();
                     console.moveCursor(10, 55, false);
                     console.write(qr::tenthsPattern(remaining));
                     console.moveCursor(21, 30, true);
                     // The next tenth shown, as the line editor wakes for it.
                     return deadline - (std::lround(remaining * 10.0) - 0.5) / 10.0 + 1e-6;
                 }));
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const char* term = argc > 2 ? argv[2] : "xterm-256color";
    int toParent[2];
    int fromParent[2];
    if (pipe(toParent) != 0 || pipe(fromParent) != 0) {
        std::perror("pipe");
        return 1;
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        close(toParent[0]);
        close(fromParent[1]);
        setenv("TERM", term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        runChild(Channel{toParent[1], fromParent[0]}, seconds);
        _exit(0);
    }
    close(toParent[1]);
    close(fromParent[0]);

    std::printf("terminal_bench: TERM=%s, 80x25 pseudo-terminal, %.1f s per idle measurement\n",
                term, seconds);
    long bytes = 0;
    double phaseStart = monotonicSeconds();
    std::string pendingMarks;
    char buffer[65536];
    bool done = false;
    while (!done) {
        pollfd fds[2] = {{master, POLLIN, 0}, {toParent[0], POLLIN, 0}};
        if (poll(fds, 2, 1000) < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) {
                bytes += n;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            done = true;
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = read(toParent[0], buffer, sizeof buffer);
            if (n <= 0) {
                done = true;
                continue;
            }
            pendingMarks.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pendingMarks.find('\n')) != std::string::npos) {
                const std::string line = pendingMarks.substr(0, end);
                pendingMarks.erase(0, end + 1);
                // What the child wrote before its mark may still be on its
                // way through the pseudo-terminal: read until it is quiet.
                pollfd quiet = {master, POLLIN, 0};
                while (poll(&quiet, 1, 50) > 0 && (quiet.revents & POLLIN)) {
                    const ssize_t more = read(master, buffer, sizeof buffer);
                    if (more <= 0) {
                        break;
                    }
                    bytes += more;
                }
                const double wall = monotonicSeconds() - phaseStart;
                const std::size_t bar = line.find('|');
                const std::string phase = line.substr(0, bar);
                const std::string result = line.substr(bar + 1);
                std::printf("  %-48s %7ld bytes", phase.c_str(), bytes);
                if (!result.empty()) {
                    std::printf(" (%.0f bytes/s)\n      %s", static_cast<double>(bytes) / wall,
                                result.c_str());
                }
                std::printf("\n");
                std::fflush(stdout);
                bytes = 0;
                phaseStart = monotonicSeconds();
                if (write(fromParent[1], "g", 1) != 1) {
                    done = true;
                }
            }
        }
    }
    close(fromParent[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
