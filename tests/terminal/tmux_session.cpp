#include "tmux_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace qr::testing {
namespace {

// Runs argv, returns what it wrote on stdout (stderr too when asked) and
// its exit status.
std::string run(const std::vector<std::string>& argv, int* status, bool withStderr,
                bool stdinFromNull = true) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        if (status)
            *status = -1;
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        if (stdinFromNull) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
        }
        dup2(pipeFds[1], STDOUT_FILENO);
        if (withStderr) {
            dup2(pipeFds[1], STDERR_FILENO);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    if (status) {
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// curses colour number (as tmux reports it) to PC colour number.
int pcColour(int curses) {
    static const int table[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return curses >= 8 ? table[curses - 8] + 8 : table[curses];
}

std::size_t utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Applies one SGR sequence's parameters to the current style.
void applySgr(const std::string& parameters, CapturedCell& style) {
    std::vector<int> values;
    std::string number;
    for (char c : parameters + ";") {
        if (c == ';' || c == ':') {
            values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            number.clear();
        } else {
            number += c;
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        if (v == 0) {
            style = CapturedCell{};
        } else if (v == 1) {
            style.bold = true;
        } else if (v == 5) {
            style.blink = true;
        } else if (v == 7) {
            style.reverse = true;
        } else if (v == 22) {
            style.bold = false;
        } else if (v == 25) {
            style.blink = false;
        } else if (v == 27) {
            style.reverse = false;
        } else if (v >= 30 && v <= 37) {
            style.foreground = pcColour(v - 30);
        } else if (v == 39) {
            style.foreground = -1;
        } else if (v >= 40 && v <= 47) {
            style.background = pcColour(v - 40);
        } else if (v == 49) {
            style.background = -1;
        } else if (v >= 90 && v <= 97) {
            style.foreground = pcColour(v - 90 + 8);
        } else if (v >= 100 && v <= 107) {
            style.background = pcColour(v - 100 + 8);
        } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
            const int colour = values[i + 2];
            const int pc = colour < 16 ? pcColour(colour) : -2;
            (v == 38 ? style.foreground : style.background) = pc;
            i += 2;
        }
    }
}

// tmux writes a style only where it changes, so it carries over from one
// line to the next.
std::vector<CapturedCell> parseStyledLine(const std::string& line, CapturedCell& style) {
    std::vector<CapturedCell> cells;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) {
                ++end;
            }
            if (end < line.size() && line[end] == 'm') {
                applySgr(line.substr(i + 2, end - i - 2), style);
            }
            i = end + 1;
            continue;
        }
        if (line[i] == '\033') {
            i += 2;  // other escapes (character set selection): skipped
            continue;
        }
        if (line[i] == '\x0E' || line[i] == '\x0F') {
            ++i;  // the line-drawing set on or off: its cells keep their letters
            continue;
        }
        const std::size_t length = utf8Length(static_cast<unsigned char>(line[i]));
        CapturedCell cell = style;
        cell.character = line.substr(i, length);
        cells.push_back(cell);
        i += length;
    }
    return cells;
}

std::atomic<int> sessionCounter{0};

}  // namespace

bool TmuxSession::available() {
    int status = -1;
    run({"tmux", "-V"}, &status, false);
    return status == 0;
}

TmuxSession::TmuxSession(const std::vector<std::string>& command, TmuxOptions options) {
    socket_ = "qr-test-" + std::to_string(getpid()) + "-" + std::to_string(sessionCounter++);
    configPath_ = "/tmp/" + socket_ + ".conf";
    {
        std::ofstream config(configPath_);
        config << "set -g default-terminal " << options.term << "\n"
               << "set -g status off\n"
               << "set -g remain-on-exit on\n"
               << "set -g escape-time 0\n";
    }
    std::vector<std::string> arguments = {"new-session", "-d",
                                          "-s",          "main",
                                          "-x",          std::to_string(options.width),
                                          "-y",          std::to_string(options.height)};
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8", "TERM=" + options.term};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    for (const std::string& variable : environment) {
        arguments.push_back("-e");
        arguments.push_back(variable);
    }
    // No shell: the program is the pane's process, so its pid and exit are
    // the pane's. tmux joins the words with spaces and runs them through sh,
    // so quote each one.
    std::string line = "exec";
    for (const std::string& word : command) {
        std::string quoted = "'";
        for (char c : word) {
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        line += " " + quoted + "'";
    }
    arguments.push_back(line);
    int status = -1;
    tmux(arguments, &status);
    started_ = status == 0;
}

TmuxSession::~TmuxSession() {
    tmux({"kill-server"});
    std::remove(configPath_.c_str());
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments, int* status) {
    std::vector<std::string> argv = {"env", "LC_ALL=C.UTF-8", "tmux", "-u",
                                     "-L",  socket_,          "-f",   configPath_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv, status, false);
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"send-keys", "-t", "main"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

void TmuxSession::sendText(const std::string& text) {
    tmux({"send-keys", "-t", "main", "-l", text});
}

void TmuxSession::sendBytes(const std::string& bytes) {
    std::vector<std::string> arguments = {"send-keys", "-t", "main", "-H"};
    for (unsigned char c : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        arguments.push_back(hex);
    }
    tmux(arguments);
}

void TmuxSession::resize(int width, int height) {
    tmux(
        {"resize-window", "-t", "main", "-x", std::to_string(width), "-y", std::to_string(height)});
}

void TmuxSession::recordOutput(const std::string& path) {
    tmux({"pipe-pane", "-o", "-t", "main", "cat > '" + path + "'"});
}

std::vector<std::string> TmuxSession::capture() {
    return splitLines(tmux({"capture-pane", "-p", "-N", "-t", "main"}));
}

std::vector<std::vector<CapturedCell>> TmuxSession::captureCells() {
    std::vector<std::vector<CapturedCell>> rows;
    CapturedCell style;
    for (const std::string& line :
         splitLines(tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}))) {
        rows.push_back(parseStyledLine(line, style));
    }
    return rows;
}

std::string TmuxSession::row(int r) {
    const std::vector<std::string> lines = capture();
    return r >= 1 && r <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r - 1)]
                                                         : std::string();
}

std::string capturedText(const CapturedScreen& screen, int r, int c, int length) {
    std::string out;
    if (r < 1 || r > static_cast<int>(screen.size())) {
        return out;
    }
    const auto& cells = screen[static_cast<std::size_t>(r - 1)];
    for (int i = c; i < c + length && i <= static_cast<int>(cells.size()); ++i) {
        out += cells[static_cast<std::size_t>(i - 1)].character;
    }
    return out;
}

std::string TmuxSession::text(int r, int c, int length) {
    return capturedText(captureCells(), r, c, length);
}

CapturedScreen TmuxSession::captureWhenShown(int r, int c, const std::string& text,
                                             double timeoutSeconds) {
    // One cell per UTF-8 character: every byte but the continuation bytes.
    const auto cells = static_cast<int>(std::count_if(text.begin(), text.end(), [](char b) {
        return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    }));
    CapturedScreen screen;
    if (!waitFor(
            [&] {
                screen = captureCells();
                return capturedText(screen, r, c, cells) == text;
            },
            timeoutSeconds)) {
        screen.clear();
    }
    return screen;
}

std::string TmuxSession::foregrounds(int r) {
    const auto rows = captureCells();
    std::string out;
    if (r < 1 || r > static_cast<int>(rows.size())) {
        return out;
    }
    for (const CapturedCell& cell : rows[static_cast<std::size_t>(r - 1)]) {
        int colour = cell.foreground;
        if (colour >= 0 && colour < 8 && cell.bold) {
            colour += 8;
        }
        out += colour < 0 ? '.' : "0123456789ABCDEF"[colour];
    }
    return out;
}

std::string TmuxSession::dump() {
    std::string out = "\n";
    int number = 1;
    for (const std::string& line : capture()) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d|", number++);
        out += label + line + "|\n";
    }
    return out;
}

bool TmuxSession::waitFor(const std::function<bool()>& condition, double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (true) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool TmuxSession::waitForText(const std::string& text, double timeoutSeconds) {
    return waitFor(
        [&] {
            for (const std::string& line : capture()) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeoutSeconds);
}

std::string TmuxSession::paneFormat(const std::string& format) {
    std::string out = tmux({"display-message", "-p", "-t", "main", format});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

int TmuxSession::panePid() {
    return std::atoi(paneFormat("#{pane_pid}").c_str());
}

bool TmuxSession::paneDead() {
    return paneFormat("#{pane_dead}") == "1";
}

bool TmuxSession::waitForExit(double timeoutSeconds) {
    return waitFor([this] { return paneDead(); }, timeoutSeconds);
}

ProgramResult runWithoutTerminal(const std::vector<std::string>& command) {
    ProgramResult result;
    result.output = run(command, &result.status, true);
    return result;
}

}  // namespace qr::testing
