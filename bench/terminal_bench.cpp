// What the terminal console costs: CPU share of one core while the game
// waits, and bytes sent to the terminal for one screen change against a
// full repaint. The console runs in a child on a pseudo-terminal of 80x25;
// the parent counts every byte the child's terminal receives.
//
//   terminal_bench [seconds per idle measurement, default 5] [TERM, default xterm-256color]

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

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

// Polls as the game does while it waits for a key, for the given time, with
// the given work on every pass; gives the CPU share.
template <typename Pass>
std::string measureWaiting(qr::TerminalConsole& console, double seconds, Pass pass) {
    const double cpuStart = cpuSeconds();
    const double start = monotonicSeconds();
    long polls = 0;
    while (monotonicSeconds() - start < seconds) {
        pass();
        console.pollKey();
        ++polls;
    }
    const double wall = monotonicSeconds() - start;
    return percent(cpuSeconds() - cpuStart, wall) + ", " + std::to_string(polls) + " polls";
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
    channel.mark("one ticker step (78 characters on row 24)");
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
    channel.mark("one countdown step (4 characters, cursor back)");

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

    channel.mark("idle: polling with nothing to show", measureWaiting(console, seconds, [] {}));

    const double sleepCpu = cpuSeconds();
    const double sleepStart = monotonicSeconds();
    while (monotonicSeconds() - sleepStart < seconds) {
        qr::shortPause(game);
    }
    channel.mark("idle: pausing (0.15 s pauses, nothing to show)",
                 percent(cpuSeconds() - sleepCpu, monotonicSeconds() - sleepStart));

    console.setColours(qr::kBlinking + qr::kYellow, qr::kBlack);
    console.moveCursor(19, 25, false);
    console.write("RESPUESTA NO COMPUTABLE!");
    channel.mark("idle: polling with 24 blinking cells", measureWaiting(console, seconds, [] {}));

    console.setColours(qr::kLightGrey, qr::kBlack);
    console.moveCursor(19, 25, false);
    console.write(std::string(24, ' '));
    double remaining = 60.0;
    const double editStart = console.clock();
    channel.mark("timed entry: countdown redrawn on every poll",
                 measureWaiting(console, seconds, [&] {
                     remaining = 60.0 - (console.clock() - editStart);
                     char text[8];
                     std::snprintf(text, sizeof text, "%4.1f", remaining);
                     console.moveCursor(10, 55, false);
                     console.write(text);
                     console.moveCursor(21, 30, true);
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
