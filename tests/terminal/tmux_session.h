#pragma once
// A program on a terminal of its own, for tests that drive the real console:
// a private tmux server on its own socket runs the program in one pane, keys
// are sent with send-keys, and the screen is read back with capture-pane,
// characters and colours. Usable for whole-game tests as well.
//
//   qr::testing::TmuxSession tmux({"/path/to/quizroom", "--mute"});
//   ASSERT_TRUE(tmux.waitForText("MENTALIZA")) << tmux.dump();
//   tmux.sendKeys({"F1"});

#include <functional>
#include <string>
#include <vector>

namespace qr::testing {

struct TmuxOptions {
    int width = 80;
    int height = 25;
    // The pane's TERM; 16 colours for tmux-256color, 8 for screen.
    std::string term = "tmux-256color";
    // Extra environment for the program, NAME=value.
    std::vector<std::string> environment;
};

// One cell of the captured screen: its character (UTF-8) and its colours in
// PC numbers (0-15 foreground, 0-7 background; -1 the terminal's default).
struct CapturedCell {
    std::string character = " ";
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

using CapturedScreen = std::vector<std::vector<CapturedCell>>;
// length cells from row r, column c (1-based) of a capture, as UTF-8.
std::string capturedText(const CapturedScreen& screen, int r, int c, int length);

class TmuxSession {
  public:
    // True when a tmux program can be run here.
    static bool available();

    // Starts the program (argv, no shell) in a new detached session.
    explicit TmuxSession(const std::vector<std::string>& command, TmuxOptions options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool started() const { return started_; }

    // Keys by tmux name: "F1", "S-F1", "BSpace", "Enter", "Escape", "Up", "a".
    void sendKeys(const std::vector<std::string>& keys);
    // Text typed as it is, byte for byte (UTF-8 allowed).
    void sendText(const std::string& text);
    // Bytes written to the pane's input exactly as given (hex-encoded for tmux).
    void sendBytes(const std::string& bytes);
    void resize(int width, int height);
    // From now on every byte the program writes to the pane is copied to the
    // file (for checks of the bytes themselves).
    void recordOutput(const std::string& path);

    // The visible pane, one UTF-8 string per row, trailing blanks kept.
    std::vector<std::string> capture();
    // The visible pane as cells with their colours.
    std::vector<std::vector<CapturedCell>> captureCells();
    // Row r (1-based) as text; "" beyond the pane.
    std::string row(int r);
    // length cells from row r, column c (1-based), as UTF-8.
    std::string text(int r, int c, int length);
    // One character per cell of row r, as the test console gives them: 0-9
    // and A-F for colours 0-15 (bold counts as bright), '.' for the default.
    std::string foregrounds(int r);
    // The whole pane, numbered rows, for failure messages.
    std::string dump();

    // Polls the screen until the condition holds; false after the timeout.
    bool waitFor(const std::function<bool()>& condition, double timeoutSeconds = 5.0);
    bool waitForText(const std::string& text, double timeoutSeconds = 5.0);
    // Polls until the text stands at row r, column c, and returns that very
    // capture (empty after the timeout), so that the checks made on it see
    // one moment of the screen however slowly the machine runs.
    std::vector<std::vector<CapturedCell>> captureWhenShown(int r, int c, const std::string& text,
                                                            double timeoutSeconds = 5.0);

    // A tmux format about the pane, such as "#{pane_dead}" or "#{cursor_flag}".
    std::string paneFormat(const std::string& format);
    int panePid();
    bool paneDead();
    // Waits for the program to end; false after the timeout. tmux does not
    // always learn a dead pane's exit status: to check it, run the program
    // under "sh -c '...; echo EXIT:$?; exec sleep 60'" and wait for the text.
    bool waitForExit(double timeoutSeconds = 5.0);

  private:
    std::string tmux(const std::vector<std::string>& arguments, int* status = nullptr);

    std::string socket_;
    std::string configPath_;
    bool started_ = false;
};

// Runs a program with stdin from /dev/null and stdout/stderr to pipes;
// returns its exit status (or 128 + signal) and what it wrote.
struct ProgramResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};
ProgramResult runWithoutTerminal(const std::vector<std::string>& command);

}  // namespace qr::testing
