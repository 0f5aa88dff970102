// The real game on a pseudo-terminal of its own, measured from outside and
// played through one whole game: for every kind of wait, how often the game
// wakes up (voluntary context switches, from /proc) and its CPU share of one
// core, each beside the least the wait needs; the bytes of a countdown
// update and of a ticker step beside the least possible; the delay from a
// key reaching the terminal to its echo; start-up and peak memory. The game
// is driven by the texts it writes; nothing here is a pass or fail.
//
//   game_bench path/to/quizroom [seconds per wait measured, default 5] [TERM]

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/catalogue.h"
#include "screen/charset/cp437.h"

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What the game's threads have used so far: CPU time from the scheduler's
// nanosecond counts (finer than the clock ticks of /proc/PID/stat), and the
// times they went to sleep of their own accord, one per wake-up.
struct Usage {
    double cpuSeconds = 0;
    long long wakeUps = 0;
};

Usage usageOf(pid_t pid) {
    Usage usage;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long ns = 0;
        schedstat >> ns;
        usage.cpuSeconds += static_cast<double>(ns) * 1e-9;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                usage.wakeUps += std::atoll(line.c_str() + line.find(':') + 1);
            }
        }
    }
    return usage;
}

// Everything the game wrote, with the time each read came in.
struct Terminal {
    int master = -1;
    std::string transcript;
    struct Read {
        double time;
        std::size_t end;  // transcript size after this read
    };
    std::vector<Read> reads;

    // Reads what comes within the time; false when the game is gone.
    bool pump(double seconds) {
        const double until = now() + seconds;
        while (true) {
            const double left = until - now();
            if (left <= 0)
                return true;
            pollfd fd{master, POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(left * 1000) + 1);
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready > 0) {
                char buffer[65536];
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0)
                    return false;
                transcript.append(buffer, static_cast<std::size_t>(n));
                reads.push_back({now(), transcript.size()});
            }
        }
    }
    // Waits until the text appears after the position; its end, or npos.
    std::size_t waitFor(const std::string& text, std::size_t from, double timeout = 30.0) {
        const double until = now() + timeout;
        while (true) {
            const std::size_t at = transcript.find(text, from);
            if (at != std::string::npos)
                return at + text.size();
            if (now() >= until || !pump(0.005))
                return std::string::npos;
        }
    }
    void send(const std::string& keys) {
        if (write(master, keys.data(), keys.size()) < 0)
            std::perror("write");
    }
    void resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master, TIOCSWINSZ, &size);
    }
};

[[noreturn]] void giveUp(const std::string& what, const Terminal& terminal) {
    std::fprintf(stderr, "game_bench: %s never appeared (%zu bytes of output)\n", what.c_str(),
                 terminal.transcript.size());
    std::exit(1);
}

std::size_t expect(Terminal& t, const std::string& text, std::size_t from, double timeout = 30.0) {
    const std::size_t at = t.waitFor(text, from, timeout);
    if (at == std::string::npos)
        giveUp(text, t);
    return at;
}

// Waits for a prompt, gives the game a moment to flush the keys typed
// ahead (it throws those away), then types.
std::size_t answer(Terminal& t, const std::string& prompt, std::size_t from,
                   const std::string& keys) {
    const std::size_t at = expect(t, prompt, from);
    t.pump(0.4);
    t.send(keys);
    return at;
}

// The output from a time on, split where it pauses: one burst per update.
std::vector<std::size_t> burstsBetween(const Terminal& t, double from, double to) {
    std::vector<std::size_t> bursts;
    double last = -1;
    for (std::size_t i = 0; i < t.reads.size(); ++i) {
        const auto& r = t.reads[i];
        if (r.time < from || r.time >= to)
            continue;
        const std::size_t bytes = r.end - (i == 0 ? 0 : t.reads[i - 1].end);
        if (last < 0 || r.time - last > 0.03) {
            bursts.push_back(bytes);
        } else {
            bursts.back() += bytes;
        }
        last = r.time;
    }
    return bursts;
}

double mean(const std::vector<std::size_t>& values) {
    double total = 0;
    for (std::size_t v : values) total += static_cast<double>(v);
    return values.empty() ? 0 : total / static_cast<double>(values.size());
}

// The cursor put on a cell as terminals take it: ESC [ row ; column H.
std::size_t moveBytes(int row, int column) {
    return 4 + std::to_string(row).size() + std::to_string(column).size();
}

// The least bytes a ticker step can take on an xterm: to the row's start
// (CR, unless the last step left the cursor there) and delete one character
// there (ESC [ P); then, unless the new last character is the blank that
// came in, move to the window's last cell (ESC [ 78 G) and write it. The
// mean over the cycle.
double leastTickerBytes() {
    const auto& texts = qr::storedTexts();
    std::string notice;
    for (qr::Text line : qr::kNoticeLines) {
        notice += texts[line];
    }
    const std::string doubled = notice + notice;
    double total = 0;
    const std::size_t period = notice.size();
    bool atStart = false;
    for (std::size_t p = 0; p < period; ++p) {
        const char last = doubled[p + 78];
        std::size_t bytes = (atStart ? 0 : 1) + 3;
        atStart = last == ' ';
        if (!atStart) {
            bytes += 5 + qr::cp437ToUtf8(std::string(1, last)).size();
        }
        total += static_cast<double>(bytes);
    }
    return total / static_cast<double>(period);
}

// The least bytes a countdown update can take: save the cursor (ESC 7),
// move to the first changed character, the characters up to the last
// changed, and restore the cursor (ESC 8); the mean over the tenths of a
// timed answer.
double leastCountdownBytes(int limit) {
    double total = 0;
    int updates = 0;
    char shown[8];
    std::snprintf(shown, sizeof shown, "%2d.%d", limit, 0);
    for (int tenths = limit * 10 - 1; tenths >= 2; --tenths) {
        char next[8];
        std::snprintf(next, sizeof next, "%2d.%d", tenths / 10, tenths % 10);
        int first = -1;
        int last = -1;
        for (int i = 0; i < 4; ++i) {
            if (shown[i] != next[i]) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        total += static_cast<double>(2 + moveBytes(10, 55 + first) + (last - first + 1) + 2);
        ++updates;
        std::memcpy(shown, next, sizeof shown);
    }
    return total / updates;
}

// Delay from a key written to the terminal to the first output after it,
// that echo holding the expected bytes; erased again with the erase key.
std::vector<double> echoDelays(Terminal& t, const std::string& key, int samples) {
    std::vector<double> delays;
    for (int i = 0; i < samples; ++i) {
        for (const std::string& k : {key, std::string("\177")}) {
            t.pump(0.05);  // let anything else settle first
            const std::size_t from = t.transcript.size();
            const double sent = now();
            t.send(k);
            while (t.transcript.size() == from && now() - sent < 2.0) t.pump(0.0005);
            // The echo of a letter holds the letter; an erase, anything.
            if (k == key) {
                while (t.transcript.find(key, from) == std::string::npos && now() - sent < 2.0) {
                    t.pump(0.0005);
                }
                for (const auto& r : t.reads) {
                    if (r.end > from && t.transcript.find(key, from) < r.end) {
                        delays.push_back(r.time - sent);
                        break;
                    }
                }
            }
        }
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}

void printDelays(const char* what, const std::vector<double>& d) {
    if (d.empty()) {
        std::printf("  %-46s no echo seen\n", what);
        return;
    }
    std::printf("  %-46s median %.2f ms, worst %.2f ms over %zu keys (goal: worst < 5 ms)\n", what,
                1000 * d[d.size() / 2], 1000 * d.back(), d.size());
}

struct Window {
    double from = 0;
    double to = 0;
    double wakeUps = 0;  // a second
    double cpu = 0;      // per cent of one core
};

Window measure(Terminal& t, pid_t pid, double seconds) {
    Window w;
    const Usage before = usageOf(pid);
    w.from = now();
    t.pump(seconds);
    w.to = now();
    const Usage after = usageOf(pid);
    const double wall = w.to - w.from;
    w.wakeUps = static_cast<double>(after.wakeUps - before.wakeUps) / wall;
    w.cpu = 100.0 * (after.cpuSeconds - before.cpuSeconds) / wall;
    return w;
}

// One line of the table of waits.
void printWait(const char* what, const Window& w, double least, double goal) {
    char goalText[32] = "";
    if (goal >= 0) {
        std::snprintf(goalText, sizeof goalText, "<= %g", goal);
    }
    std::printf("  %-46s %8.1f %7.1f %7s %8.3f %%\n", what, w.wakeUps, least, goalText, w.cpu);
}

constexpr double kTickerLeast = 1 / 0.15;  // one step a pause
constexpr double kTenthsLeast = 10.0;      // one update a tenth

// A bank of fifteen questions, all answered AGUA: enough for one player's game.
std::string writeBank() {
    char dirTemplate[] = "/tmp/qr-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const std::string bank = std::string(dirTemplate) + "/";
    std::ofstream(bank + "NUMMAX") << "15\n";
    std::ofstream records(bank + "PREGUNTA", std::ios::binary);
    for (int k = 1; k <= 15; ++k) {
        std::string question = "0 PREGUNTA DE PRUEBA " + std::to_string(k);
        question.resize(82, ' ');
        std::string answer = "AGUA";
        answer.resize(20, ' ');
        records << question << answer;
    }
    return bank;
}

// From exec to the first byte a program writes on a pseudo-terminal of its
// own, in seconds; the program is ended once it has written.
double firstByteOf(const std::string& program, const std::string& bank, const char* term) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const double started = now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child == 0) {
        setenv("TERM", term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(program.c_str(), program.c_str(), "--mute", "--data-prefix", bank.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    double first = -1;
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 10000) > 0) {
        first = now() - started;
    }
    kill(child, SIGTERM);
    char buffer[65536];
    while (poll(&fd, 1, 200) > 0 && read(master, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return first;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: game_bench path/to/quizroom [seconds] [TERM]\n");
        return 2;
    }
    const std::string game = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const char* term = argc > 3 ? argv[3] : "xterm-256color";
    const std::string bank = writeBank();

    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    Terminal t;
    const double started = now();
    const pid_t child = forkpty(&t.master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (child == 0) {
        setenv("TERM", term, 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(game.c_str(), game.c_str(), "--mute", "--data-prefix", bank.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::printf("game_bench: %s, TERM=%s, 80x25 pseudo-terminal, %.1f s per wait measured\n",
                game.c_str(), term, seconds);

    // Start-up: the first byte, then the first row of the company name.
    while (t.transcript.empty() && now() - started < 10) t.pump(0.001);
    const double firstByte = t.reads.empty() ? 0 : t.reads.front().time - started;
    const std::size_t art = expect(t, "\xE2\x96\x80", 0, 10);  // the upper block
    double firstFrame = 0;
    for (const auto& r : t.reads) {
        if (r.end >= art) {
            firstFrame = r.time - started;
            break;
        }
    }
    std::printf("  %-46s %.1f ms to the first byte, %.1f ms to the first frame\n", "start-up",
                1000 * firstByte, 1000 * firstFrame);
    {
        // Forty starts of each, taken in turns so that both see the same
        // machine, beside the least: a program that writes one byte. (With
        // twenty, the ratio of the medians wandered by a tenth.)
        std::vector<double> game;
        std::vector<double> least;
        for (int i = 0; i < 40; ++i) {
            game.push_back(firstByteOf(argv[1], bank, term));
            least.push_back(firstByteOf(QUIZROOM_ONE_BYTE, bank, term));
        }
        std::printf(
            "  %-46s median %.2f ms over 40 starts; least %.2f ms: %.2f times (goal <= 2)\n",
            "exec to the first byte", 1000 * median(game), 1000 * median(least),
            median(game) / median(least));
    }

    std::printf("\n  %-46s %8s %7s %7s %10s\n", "wait (wake-ups a second; CPU)", "wake-ups",
                "least", "goal", "CPU");
    // The title: the ticker runs until a key.
    expect(t, "PARA EMPEZAR", 0);
    t.pump(1.0);
    const Window ticker = measure(t, child, seconds);
    printWait("title ticker (a step every 0.15 s)", ticker, kTickerLeast, 7);
    // A whole cycle of the notice, 104 steps, for the bytes per step.
    const double cycleStart = now();
    std::vector<std::size_t> steps;
    while (steps.size() <= 104 && now() - cycleStart < 30) {
        t.pump(0.1);
        steps = burstsBetween(t, cycleStart, now());
    }
    steps.resize(std::min<std::size_t>(steps.size(), 104));
    // A full repaint: the game redraws everything after a resize.
    t.resize(81, 25);
    t.pump(0.5);
    const double repaintStart = now();
    t.resize(80, 25);
    t.pump(0.2);
    const std::vector<std::size_t> repaint = burstsBetween(t, repaintStart, now());

    // Setup, typed as a player would, with its untimed waits measured.
    std::size_t at = answer(t, "PARA EMPEZAR", 0, " ");
    at = expect(t, "TIPEE EL NUMERO", at);
    t.pump(0.4);
    printWait("number of players: an entry with no countdown", measure(t, child, seconds), 0, 1);
    t.send("1\r");
    at = expect(t, "SI ES CORRECTO", at);
    t.pump(0.4);
    printWait("S or N", measure(t, child, seconds), 0, 1);
    t.send("s");
    at = expect(t, "(HASTA 10 LETRAS)", at);
    t.pump(0.4);
    const std::vector<double> nameEcho = echoDelays(t, "Q", 40);
    t.send("eva\r");
    at = answer(t, "SI ES CORRECTO", at, "s");
    at = answer(t, "ESCRIBA EL TIEMPO ELEGIDO", at, "20\r");
    at = answer(t, "SI ES CORRECTO", at, "s");
    at = answer(t, "ESCRIBA EL NUMERO DE PREGUNTAS", at, "15\r");
    at = answer(t, "TIEMPO APROX", at, "s");
    at = answer(t, "CADA JUGADOR RESPONDERA", at, "s");
    // The summary shows nothing when it starts listening: repeat the yes.
    while (t.waitFor("UNA TECLA", at, 1.5) == std::string::npos) t.send("s");

    // Turn 1: the prompt, the timed answer, its warning second, the praise.
    at = expect(t, "UNA TECLA", at);
    t.pump(0.4);
    printWait("\"press a key\"", measure(t, child, seconds), 0, 1);
    t.send(" ");
    at = expect(t, "PREGUNTA DE PRUEBA", at);
    const double asked = now();  // 20 s to answer from about here
    t.pump(0.3);
    const Window timed = measure(t, child, seconds);
    printWait("timed answer, outside the warning second", timed, kTenthsLeast, 11);
    const std::vector<std::size_t> updates = burstsBetween(t, timed.from, timed.to);
    const std::vector<double> answerEcho = echoDelays(t, "Q", 20);
    // From just before 11 s are left to just before 10: ten tenths change,
    // and the warning starts.
    t.pump(asked + 8.95 - now());
    const Window warning = measure(t, child, 1.0);
    printWait("timed answer, its warning second", warning, kTenthsLeast + 1, -1);
    t.send("agua\r");
    t.pump(0.5);
    printWait("the praise typed, a pause per letter", measure(t, child, 2.0), kTickerLeast, 7);

    // Turn 2, answered wrong: the closing wait after the right answer shows.
    at = expect(t, "UNA TECLA", at);
    t.pump(0.2);
    t.send(" ");
    at = expect(t, "PREGUNTA DE PRUEBA", at);
    t.pump(0.2);
    t.send("x\r");
    // The message, five pauses and the right answer take 6.75 s.
    t.pump(7.2);
    printWait("after a wrong answer: up to 13.5 s or a key", measure(t, child, seconds), 0, 1);
    t.send(" ");

    // The other thirteen turns, answered at once.
    for (int turn = 3; turn <= 15; ++turn) {
        at = expect(t, "UNA TECLA", at);
        t.pump(0.1);
        t.send(" ");
        at = expect(t, "PREGUNTA DE PRUEBA", at);
        t.pump(0.1);
        t.send("agua\r");
    }
    at = expect(t, "PARA CONTINUAR PULSE UNA TECLA", at, 60);
    t.pump(0.5);
    printWait("results table", measure(t, child, seconds), 0, 1);
    t.send(" ");
    at = expect(t, "F7 - TERMINAR", at);
    t.pump(0.4);
    printWait("end menu", measure(t, child, seconds), 0, 1);
    t.send("\033[18~");  // F7
    at = answer(t, "SE DIVIRTIERON", at, "s");
    at = expect(t, "GRACIAS", at);
    t.pump(0.4);
    printWait("farewell, its last key", measure(t, child, seconds), 0, 1);

    std::printf("\n");
    const double leastUpdate = leastCountdownBytes(20);
    const double perUpdate = mean(updates);
    std::printf("  %-46s %.1f bytes over %zu updates; least %.1f: %.2f times (goal <= 1.2)\n",
                "bytes per countdown update", perUpdate, updates.size(), leastUpdate,
                perUpdate / leastUpdate);
    const double least = leastTickerBytes();
    const double perStep = mean(steps);
    std::printf("  %-46s %.1f bytes over %zu steps; least %.1f: %.2f times (goal <= 1.2)\n",
                "bytes per ticker step", perStep, steps.size(), least, perStep / least);
    std::size_t repaintBytes = 0;
    for (std::size_t b : repaint) repaintBytes += b;
    std::printf("  %-46s %zu bytes\n", "full repaint of the title screen", repaintBytes);
    printDelays("key to echo, name entry", nameEcho);
    printDelays("key to echo, timed answer", answerEcho);

    t.send(" ");
    int status = 0;
    rusage usage{};
    const double ending = now();
    while (true) {
        t.pump(0.05);
        if (wait4(child, &status, WNOHANG, &usage) == child)
            break;
        if (now() - ending > 5) {
            kill(child, SIGTERM);
        }
    }
    std::printf("  %-46s %ld KiB (ru_maxrss)\n", "peak memory", usage.ru_maxrss);
    std::error_code ignored;
    std::filesystem::remove_all(bank, ignored);
    return 0;
}
