// The real game on a pseudo-terminal of its own, measured from outside:
// start-up time to the first frame, CPU share of one core while the title
// ticker runs and while a timed answer waits, bytes written per ticker step
// against the least possible and against a full repaint, the delay from a
// key reaching the terminal to its echo, and peak memory. The game is
// driven by the texts it writes; nothing here is a pass or fail.
//
//   game_bench path/to/quizroom [seconds per CPU measurement, default 5] [TERM]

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

// CPU time of every thread of the process, in seconds, from the scheduler's
// nanosecond counts (finer than the clock ticks of /proc/PID/stat).
double cpuSeconds(pid_t pid) {
    double total = 0;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        in >> ns;
        total += static_cast<double>(ns) * 1e-9;
    }
    return total;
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
            if (now() >= until || !pump(0.02))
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

// Waits for a prompt, gives the game a moment to flush the keys typed
// ahead (it throws those away), then types.
std::size_t answer(Terminal& t, const std::string& prompt, std::size_t from,
                   const std::string& keys) {
    const std::size_t at = t.waitFor(prompt, from);
    if (at == std::string::npos)
        giveUp(prompt, t);
    t.pump(0.4);
    t.send(keys);
    return at;
}

// Bytes written per ticker step if only the changed cells were sent, with
// one cursor move to the first of them; the mean over the ticker's cycle.
double leastTickerBytes() {
    const auto& texts = qr::storedTexts();
    std::string notice;
    for (qr::Text line : qr::kNoticeLines) {
        notice += texts[line];
    }
    const std::string doubled = notice + notice;
    double total = 0;
    const std::size_t period = notice.size();
    for (std::size_t p = 0; p < period; ++p) {
        std::size_t bytes = 0;
        int first = 0;
        for (std::size_t i = 0; i < 78; ++i) {
            if (doubled[p + i] != doubled[p + 1 + i]) {
                bytes += qr::cp437ToUtf8(std::string(1, doubled[p + 1 + i])).size();
                if (first == 0)
                    first = static_cast<int>(i) + 1;
            }
        }
        if (first > 0) {
            bytes += std::to_string(first).size() + 6;  // ESC [ 2 3 ; <column> H
        }
        total += static_cast<double>(bytes);
    }
    return total / static_cast<double>(period);
}

// The output from a time on, split where it pauses: one burst per frame.
std::vector<std::size_t> burstsFrom(const Terminal& t, double from) {
    std::vector<std::size_t> bursts;
    double last = -1;
    for (std::size_t i = 0; i < t.reads.size(); ++i) {
        const auto& r = t.reads[i];
        if (r.time < from)
            continue;
        const std::size_t bytes = r.end - (i == 0 ? 0 : t.reads[i - 1].end);
        if (last < 0 || r.time - last > 0.04) {
            bursts.push_back(bytes);
        } else {
            bursts.back() += bytes;
        }
        last = r.time;
    }
    return bursts;
}

std::size_t bytesBetween(const Terminal& t, double from, double to) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < t.reads.size(); ++i) {
        if (t.reads[i].time >= from && t.reads[i].time < to) {
            bytes += t.reads[i].end - (i == 0 ? 0 : t.reads[i - 1].end);
        }
    }
    return bytes;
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
        std::printf("  %-44s no echo seen\n", what);
        return;
    }
    std::printf("  %-44s median %.2f ms, 95th %.2f ms, max %.2f ms (%zu keys; goal < 5 ms)\n", what,
                1000 * d[d.size() / 2], 1000 * d[d.size() * 95 / 100], 1000 * d.back(), d.size());
}

double cpuShare(Terminal& t, pid_t pid, double seconds, double& from, double& to) {
    const double cpu0 = cpuSeconds(pid);
    from = now();
    t.pump(seconds);
    to = now();
    return 100.0 * (cpuSeconds(pid) - cpu0) / (to - from);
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

    // A bank of fifteen questions, enough for one player's game.
    char dirTemplate[] = "/tmp/qr-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string bank = std::string(dirTemplate) + "/";
    std::ofstream(bank + "NUMMAX") << "15\n";
    {
        std::ofstream records(bank + "PREGUNTA", std::ios::binary);
        for (int k = 1; k <= 15; ++k) {
            std::string question = "0 PREGUNTA DE PRUEBA " + std::to_string(k);
            question.resize(82, ' ');
            std::string answer = "AGUA";
            answer.resize(20, ' ');
            records << question << answer;
        }
    }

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
    std::printf("game_bench: %s, TERM=%s, 80x25 pseudo-terminal, %.1f s per CPU measurement\n",
                game.c_str(), term, seconds);

    // Start-up: the first byte, then the first row of the company name.
    while (t.transcript.empty() && now() - started < 10) t.pump(0.001);
    const double firstByte = t.reads.empty() ? 0 : t.reads.front().time - started;
    const std::size_t art = t.waitFor("\xE2\x96\x80", 0, 10);  // the upper block
    if (art == std::string::npos)
        giveUp("the first frame", t);
    double firstFrame = 0;
    for (const auto& r : t.reads) {
        if (r.end >= art) {
            firstFrame = r.time - started;
            break;
        }
    }
    std::printf("  %-44s %.1f ms to the first byte, %.1f ms to the first frame\n", "start-up",
                1000 * firstByte, 1000 * firstFrame);

    // The title: the ticker runs until a key.
    const std::size_t title = t.waitFor("PARA EMPEZAR", 0, 30);
    if (title == std::string::npos)
        giveUp("the title", t);
    t.pump(1.0);
    double from = 0, to = 0;
    const double titleCpu = cpuShare(t, child, seconds, from, to);
    std::printf("  %-44s %.2f %% of one core (goal < 1 %%)\n", "CPU, title ticker running",
                titleCpu);
    // A whole cycle of the notice, 104 steps, for the bytes per step.
    const double cycleStart = now();
    std::vector<std::size_t> steps;
    while (steps.size() <= 104 && now() - cycleStart < 30) {
        t.pump(0.1);
        steps = burstsFrom(t, cycleStart);
    }
    steps.resize(std::min<std::size_t>(steps.size(), 104));
    std::size_t tickerBytes = 0;
    for (std::size_t b : steps) tickerBytes += b;
    const double least = leastTickerBytes();
    const double perStep = steps.empty() ? 0 : static_cast<double>(tickerBytes) / steps.size();
    std::printf("  %-44s %.1f bytes (%zu to %zu over %zu steps)\n", "bytes per ticker step",
                perStep, *std::min_element(steps.begin(), steps.end()),
                *std::max_element(steps.begin(), steps.end()), steps.size());
    std::printf("  %-44s %.1f bytes: %.2f times that (goal within 1.5)\n",
                "  least possible (changed cells, one move)", least, perStep / least);
    // A full repaint: the game redraws everything after a resize.
    t.resize(81, 25);
    t.pump(0.5);
    const double repaintStart = now();
    t.resize(80, 25);
    t.pump(0.1);
    const std::size_t repaint = bytesBetween(t, repaintStart, now());
    std::printf("  %-44s %zu bytes: a ticker step is %.1f %% of it\n",
                "full repaint of the title screen", repaint, 100.0 * perStep / repaint);

    // Setup, typed as a player would; the echo delay at the name prompt.
    t.pump(0.5);
    std::size_t at = answer(t, "PARA EMPEZAR", 0, " ");
    at = answer(t, "TIPEE EL NUMERO", at, "1\r");
    at = answer(t, "SI ES CORRECTO", at, "s");
    at = t.waitFor("(HASTA 10 LETRAS)", at);
    if (at == std::string::npos)
        giveUp("the name prompt", t);
    t.pump(0.4);
    std::printf("  %-44s %.2f %% of one core\n", "CPU, name entry waiting (no countdown)",
                cpuShare(t, child, seconds, from, to));
    printDelays("key to echo, name entry", echoDelays(t, "Q", 40));
    t.send("eva\r");
    at = answer(t, "SI ES CORRECTO", at, "s");
    at = answer(t, "ESCRIBA EL TIEMPO ELEGIDO", at, "60\r");
    at = answer(t, "SI ES CORRECTO", at, "s");
    at = answer(t, "ESCRIBA EL NUMERO DE PREGUNTAS", at, "15\r");
    at = answer(t, "TIEMPO APROX", at, "s");
    at = answer(t, "CADA JUGADOR RESPONDERA", at, "s");
    // The summary shows nothing when it starts listening: repeat the yes.
    while (t.waitFor("UNA TECLA", at, 1.5) == std::string::npos) t.send("s");
    at = answer(t, "UNA TECLA", at, " ");
    at = t.waitFor("PREGUNTA DE PRUEBA", at);
    if (at == std::string::npos)
        giveUp("the question", t);
    t.pump(0.5);

    // A timed answer waits, the countdown running.
    const double answerCpu = cpuShare(t, child, seconds, from, to);
    std::printf("  %-44s %.2f %% of one core (goal < 1 %%), %.0f bytes/s of countdown\n",
                "CPU, timed answer waiting", answerCpu,
                static_cast<double>(bytesBetween(t, from, to)) / (to - from));
    printDelays("key to echo, timed answer", echoDelays(t, "Q", 40));

    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    while (true) {
        t.pump(0.05);
        if (wait4(child, &status, WNOHANG, &usage) == child)
            break;
    }
    std::printf("  %-44s %ld KiB (ru_maxrss)\n", "peak memory", usage.ru_maxrss);
    std::error_code ignored;
    std::filesystem::remove_all(bank, ignored);
    return 0;
}
