#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "core/repeated.h"

namespace qr::e2e {
namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qr-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
    }
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<SourceQuestion> readBankSource(const std::string& path) {
    std::vector<SourceQuestion> questions;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t first = line.find('|');
        const std::size_t second = line.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        questions.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                             line.substr(second + 1)});
    }
    return questions;
}

::testing::AssertionResult buildBank(const std::string& source, const std::string& directory) {
    const Outcome built = runApart({kBankTool, "build", source, directory}, "");
    if (built.status != 0) {
        return ::testing::AssertionFailure() << "quizroom-bank build " << source << " " << directory
                                             << " ended with " << built.status << ": " << built.err;
    }
    return ::testing::AssertionSuccess();
}

void writeRawBank(const std::string& directory, const std::vector<RawRecord>& records,
                  const std::string& count) {
    std::ofstream(directory + "NUMMAX", std::ios::binary) << count << "\n";
    std::ofstream bank(directory + "PREGUNTA", std::ios::binary);
    for (const RawRecord& record : records) {
        std::string question = record.questionField.substr(0, 82);
        std::string answer = record.answerField.substr(0, 20);
        question.resize(82, ' ');
        answer.resize(20, ' ');
        bank << question << answer;
    }
}

std::vector<std::string> cellsOf(const std::string& utf8) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        cells.push_back(utf8.substr(i, length));
        i += length;
    }
    return cells;
}

std::string shownForm(const std::string& utf8) {
    std::string out;
    for (const std::string& cell : cellsOf(utf8)) {
        if (cell.size() == 1 && cell[0] >= 'a' && cell[0] <= 'z') {
            out += static_cast<char>(cell[0] - 'a' + 'A');
        } else if (cell == "@") {
            out += "Ñ";
        } else {
            out += cell;
        }
    }
    return out;
}

std::string keysFor(const std::string& utf8) {
    std::string out;
    for (const std::string& cell : cellsOf(shownForm(utf8))) {
        out += cell == "Ñ" ? "[" : cell;
    }
    return out;
}

std::string paint(const std::string& utf8, char colour) {
    std::string out;
    for (const std::string& cell : cellsOf(utf8)) {
        out += cell == " " ? '?' : colour;
    }
    return out;
}

int cellCount(const std::string& utf8) {
    return static_cast<int>(cellsOf(utf8).size());
}

std::string trimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::vector<std::string> gameUnderShell(const std::vector<std::string>& gameArguments,
                                        const std::string& redirections) {
    std::vector<std::string> command = {
        "sh", "-c", "trap : INT; \"$0\" \"$@\" " + redirections + "; echo EXIT:$?; exec sleep 60",
        kGame};
    command.insert(command.end(), gameArguments.begin(), gameArguments.end());
    return command;
}

int gamePid(TmuxSession& tmux) {
    const int shell = tmux.panePid();
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                           "/children");
    int child = 0;
    children >> child;
    return child;
}

::testing::AssertionResult eventually(TmuxSession& tmux, const std::string& what,
                                      const std::function<bool()>& condition, double timeout) {
    if (tmux.waitFor(condition, timeout)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "never happened: " << what << tmux.dump();
}

::testing::AssertionResult shows(TmuxSession& tmux, int row, int column,
                                 const std::string& expected, double timeout) {
    const int length = cellCount(expected);
    std::string got;
    if (tmux.waitFor(
            [&] {
                got = tmux.text(row, column, length);
                return got == expected;
            },
            timeout)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "row " << row << ", column " << column << "\n  expected " << quoted(expected)
           << "\n  got      " << quoted(got) << "\n  whole row " << quoted(tmux.row(row))
           << tmux.dump();
}

::testing::AssertionResult showsColours(TmuxSession& tmux, int row, int column,
                                        const std::string& expected, double timeout) {
    std::string got;
    if (tmux.waitFor(
            [&] {
                got = tmux.foregrounds(row).substr(
                    std::min<std::size_t>(static_cast<std::size_t>(column - 1), 80),
                    expected.size());
                if (got.size() != expected.size())
                    return false;
                for (std::size_t i = 0; i < got.size(); ++i) {
                    if (expected[i] != '?' && expected[i] != got[i])
                        return false;
                }
                return true;
            },
            timeout)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "colours of row " << row << " from column " << column << "\n  expected "
           << quoted(expected) << "\n  got      " << quoted(got) << "\n  text     "
           << quoted(tmux.text(row, column, static_cast<int>(expected.size()))) << "\n  all row  "
           << quoted(tmux.foregrounds(row));
}

::testing::AssertionResult showsSomewhere(TmuxSession& tmux, const std::string& expected,
                                          double timeout) {
    if (tmux.waitForText(expected, timeout)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "never on the screen: " << quoted(expected) << tmux.dump();
}

::testing::AssertionResult editingAt(TmuxSession& tmux, int row, int column, double timeout) {
    const std::string expected = "1," + std::to_string(column - 1) + "," + std::to_string(row - 1);
    std::string got;
    if (tmux.waitFor(
            [&] {
                got = tmux.paneFormat("#{cursor_flag},#{cursor_x},#{cursor_y}");
                return got == expected;
            },
            timeout)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "cursor (shown, x, y from 0) expected " << expected << ", got " << got << tmux.dump();
}

::testing::AssertionResult cursorHidden(TmuxSession& tmux, double timeout) {
    return eventually(
        tmux, "cursor hidden", [&] { return tmux.paneFormat("#{cursor_flag}") == "0"; }, timeout);
}

::testing::AssertionResult endedRestored(TmuxSession& tmux, int status, double timeout) {
    const std::string exit = "EXIT:" + std::to_string(status);
    if (!tmux.waitForText(exit, timeout)) {
        return ::testing::AssertionFailure()
               << "expected " << exit << " from the shell" << tmux.dump();
    }
    const std::string terminal = tmux.paneFormat("#{alternate_on},#{cursor_flag}");
    if (terminal != "0,1") {
        return ::testing::AssertionFailure()
               << "after the game: alternate screen, cursor shown = " << terminal
               << " (expected 0,1)" << tmux.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pressUntil(TmuxSession& tmux, const std::string& key,
                                      const std::function<bool()>& done, double timeout) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return ::testing::AssertionSuccess();
        }
        tmux.sendKeys({key});
        // Long enough for a listening game to have moved on, so no second
        // key is sent to the screen after it.
        if (tmux.waitFor(done, 1.5)) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure()
           << "the screen did not move on after " << key << tmux.dump();
}

::testing::AssertionResult passTitle(TmuxSession& tmux) {
    // The second prompt line is drawn after the keyboard flush, so once it
    // shows a key is taken.
    if (auto title = shows(tmux, 6, 34, "PARA EMPEZAR", kTitleWait); !title) {
        return title;
    }
    tmux.sendKeys({"Space"});
    return shows(tmux, 7, 9, "PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.");
}

namespace {

::testing::AssertionResult typeAndConfirm(TmuxSession& tmux, int row, int column,
                                          const std::string& text, int questionRow,
                                          int questionColumn) {
    if (auto ready = editingAt(tmux, row, column); !ready) {
        return ready;
    }
    tmux.sendText(text);
    tmux.sendKeys({"Enter"});
    if (auto asked = shows(tmux, questionRow, questionColumn, "SI ES CORRECTO PULSE S, SI NO, N");
        !asked) {
        return asked;
    }
    if (auto listening = cursorHidden(tmux); !listening) {
        return listening;
    }
    tmux.sendText("s");
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult setUp(TmuxSession& tmux, const std::vector<std::string>& names,
                                 const std::string& timeLimit, const std::string& questions) {
    if (auto r = typeAndConfirm(tmux, 22, 39, std::to_string(names.size()), 17, 9); !r) {
        return r;
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (auto r = shows(tmux, 9, 9,
                           "POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR " + std::to_string(k + 1));
            !r) {
            return r;
        }
        if (auto r = typeAndConfirm(tmux, 22, 35, names[k], 17, 9); !r) {
            return r;
        }
    }
    if (auto r = shows(tmux, 9, 9, "ESCRIBA EL TIEMPO ELEGIDO"); !r) {
        return r;
    }
    if (auto r = typeAndConfirm(tmux, 22, 39, timeLimit, 17, 9); !r) {
        return r;
    }
    if (auto r = shows(tmux, 9, 8, "ESCRIBA EL NUMERO DE PREGUNTAS ELEGIDO"); !r) {
        return r;
    }
    if (auto r = typeAndConfirm(tmux, 22, 39, questions, 17, 8); !r) {
        return r;
    }
    if (auto r = shows(tmux, 21, 24, "SI ES CORRECTO PULSE S, SI NO, N"); !r) {
        return r;
    }
    // The cursor is hidden already, so nothing shows when the summary has
    // flushed the keyboard: a yes is repeated until the summary is gone.
    return pressUntil(tmux, "s",
                      [&] { return tmux.text(21, 24, 32) != "SI ES CORRECTO PULSE S, SI NO, N"; });
}

::testing::AssertionResult startTurn(TmuxSession& tmux, std::string& question,
                                     const std::string& key) {
    // The prompt is drawn after the keyboard flush: once it shows, the key counts.
    if (auto prompt = shows(tmux, 23, 23, " CUANDO ESTE LISTO PULSE  UNA TECLA"); !prompt) {
        return prompt;
    }
    tmux.sendKeys({key});
    if (auto editing = editingAt(tmux, 21, 30); !editing) {
        return editing;
    }
    question.clear();
    for (int row = 13; row <= 19; row += 2) {
        const std::string part = trimRight(tmux.text(row, 9, 64));
        if (!part.empty()) {
            question += (question.empty() ? "" : " ") + part;
        }
    }
    return ::testing::AssertionSuccess();
}

void writeSameAnswerBank(const std::string& directory, const std::string& answer) {
    std::vector<RawRecord> records;
    for (int k = 1; k <= 15; ++k) {
        records.push_back(
            {"0 PREGUNTA DE PRUEBA NUMERO " + std::to_string(k) + ": ESCRIBA " + answer + ".",
             answer});
    }
    writeRawBank(directory, records, "15");
}

double countdown(TmuxSession& tmux, int rowOffset, int columnOffset) {
    return std::atof(tmux.text(10 + rowOffset, 55 + columnOffset, 4).c_str());
}

std::string answerField(TmuxSession& tmux) {
    return trimRight(tmux.text(21, 30, 20));
}

std::string messageInField(TmuxSession& tmux) {
    std::string out;
    for (const std::string& cell : cellsOf(tmux.text(21, 30, 20))) {
        if (cell != "☺" && cell != "☻") {
            out += cell;
        }
    }
    const std::size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? "" : trimRight(out.substr(first));
}

::testing::AssertionResult validWav(const std::string& path, double& seconds) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44) {
        return ::testing::AssertionFailure()
               << path << ": " << bytes.size() << " bytes, less than a WAV header";
    }
    auto fail = [&] { return ::testing::AssertionFailure() << path << ": "; };
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        return fail() << "not a RIFF/WAVE file with fmt and data chunks";
    }
    const std::uint32_t riff = le32(bytes, 4);
    const std::uint32_t rate = le32(bytes, 24);
    const std::uint32_t data = le32(bytes, 40);
    if (le32(bytes, 16) != 16 || le16(bytes, 20) != 1 || le16(bytes, 22) != 1 ||
        le16(bytes, 32) != 2 || le16(bytes, 34) != 16 || rate == 0 || le32(bytes, 28) != rate * 2) {
        return fail() << "format chunk is not 16-bit mono PCM";
    }
    if (riff != 36 + data || data % 2 != 0) {
        return fail() << "RIFF size " << riff << " does not match data size " << data;
    }
    const std::size_t unannounced = bytes.size() - 44 - std::min<std::size_t>(data, bytes.size());
    // 10 ms of samples: one block the writer may not have announced yet.
    if (44 + data > bytes.size() || unannounced > rate / 100 * 2) {
        return fail() << "data size " << data << " but the file holds " << bytes.size() - 44
                      << " bytes of samples";
    }
    seconds = static_cast<double>(data) / (2.0 * rate);
    return ::testing::AssertionSuccess();
}

std::string gameScreenDamage(TmuxSession& tmux) {
    const std::vector<std::string> rows = tmux.capture();
    std::vector<std::vector<std::string>> cells;
    for (const std::string& row : rows) {
        cells.push_back(cellsOf(row));
    }
    std::ostringstream damage;
    auto at = [&](int row, int column) -> std::string {
        if (row < 1 || row > static_cast<int>(cells.size()))
            return "";
        const auto& line = cells[static_cast<std::size_t>(row - 1)];
        return column >= 1 && column <= static_cast<int>(line.size())
                   ? line[static_cast<std::size_t>(column - 1)]
                   : " ";
    };
    auto expect = [&](int row, int column, const std::string& text) {
        int c = column;
        for (const std::string& cell : cellsOf(text)) {
            if (at(row, c) != cell) {
                damage << "row " << row << ", column " << c << ": expected " << quoted(cell)
                       << ", got " << quoted(at(row, c)) << "\n";
                return;
            }
            ++c;
        }
    };
    expect(1, 6, " ╔" + repeated("═", 64) + "╗ ");
    expect(2, 6, "╔╝");
    expect(2, 72, "╚╗");
    for (int row = 3; row <= 22; ++row) {
        if (row == 5 || row == 12) {
            expect(row, 6, "╠" + repeated("═", 66) + "╣");
        } else {
            expect(row, 6, "║");
            expect(row, 73, "║");
        }
    }
    expect(23, 6, "╚╗");
    expect(23, 72, "╔╝");
    expect(24, 6, " ╚" + repeated("═", 64) + "╝ ");
    const std::string line23 = repeated("─", 23);
    expect(6, 28, "┌" + line23 + "┐");
    expect(7, 28, "│");
    expect(7, 52, "│");
    expect(8, 28, "└" + line23 + "┘");
    for (int column : {19, 53}) {
        expect(9, column, "╒══════╕");
        expect(10, column, "│");
        expect(10, column + 7, "│");
        expect(11, column, "╘══════╛");
    }
    expect(20, 28, "┌" + line23 + "┐");
    expect(21, 28, "│");
    expect(21, 52, "│");
    expect(22, 28, "└" + line23 + "┘");
    for (int row = 1; row <= 25; ++row) {
        expect(row, 1, "     ");
        expect(row, 74, "       ");
    }
    expect(25, 6, std::string(68, ' '));
    // Around the question rows nothing else is written.
    for (int row = 13; row <= 19; ++row) {
        expect(row, 7, "  ");
    }
    for (int row : {14, 16, 18}) {
        expect(row, 7, std::string(66, ' '));
    }
    return damage.str();
}

Outcome runApart(const std::vector<std::string>& command, const std::string& stdinText) {
    Outcome outcome;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        return outcome;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> args;
        for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // A program that ends without reading its input must not take the test with it.
    signal(SIGPIPE, SIG_IGN);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!stdinText.empty() && write(in[1], stdinText.data(), stdinText.size()) < 0) {
        // The program may have ended without reading; its status tells.
    }
    close(in[1]);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, 30000) <= 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return outcome;
}

}  // namespace qr::e2e
