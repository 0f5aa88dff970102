#pragma once
// The console on a real terminal: curses reads the keys and knows the
// terminal, and the screen model reaches the terminal only when the game
// polls or waits, and then only the cells that changed. Waiting blocks the
// process until a key, the caller's deadline, a resize or a blinking cell's
// turn; nothing looks at the terminal in between.

#include <signal.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "screen/console.h"
#include "screen/platform/key_decoder.h"
#include "screen/platform/terminal_writer.h"

namespace qr {

class TerminalConsole : public Console {
  public:
    // Starts curses on stdin and stdout, which must be a terminal; throws
    // std::runtime_error otherwise. One at a time per process. A resize and
    // Ctrl-Z reach the game while the console waits or polls, and only then:
    // other threads of the process must keep SIGWINCH and SIGTSTP blocked.
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // True when both stdin and stdout are terminals.
    static bool standardStreamsAreTerminals();

    // A message for stderr once the terminal is the shell's again: when this
    // console ends, or when a signal ends the program. Given once, said once.
    void setMessageAfterRestore(std::string message);

    // Never waits: shows the model and takes a key the terminal already has.
    std::string pollKey() override;
    // Stands still while the process is stopped or the game is hidden by a
    // window too small for it.
    double clock() override;
    void sleepUntil(double clockValue) override;
    void awaitKey(double clockValue) override;

    // Shows the model now (what a poll does first).
    void present();
    // Repaints every cell, as after a resize.
    void redrawAll();

  private:
    // Waits (or, with forKey, also returns on a key) until the clock shows
    // the value.
    void waitUntil(double clockValue, bool forKey);
    enum class Woken { kByTime, kByInput, kBySignal };
    // Blocks until the terminal has input (when watched), a signal comes or
    // the seconds have passed.
    Woken block(double seconds, bool watchInput);
    // Reads what curses has until a key is complete or nothing is left.
    void readInput();
    // Takes Ctrl-Z: hands the terminal back, stops, and takes it again.
    void suspend();
    // Takes the terminal back after a stop made by someone else (SIGSTOP).
    void retake();

    void startReadingKeys();
    void layOut();
    void showNotice();
    Pen penFor(const Cell& cell) const;
    // What the terminal shows for a cell: its character, or a blank in the
    // hidden half of a blink.
    char32_t glyphOf(const Cell& cell) const;
    void drawCell(int row, int column, const Cell& cell);
    // Rewrites the unchanged cells between the terminal's cursor and a cell
    // about to be drawn, where that is shorter than moving there.
    void bridgeGap(int row, int terminalRow, int terminalColumn);
    // Sends a row's changed cells (and its blinking ones when the blink turned).
    void presentRow(int row, bool blinkTurned);
    void repaint();
    void flush();

    // Game time: the monotonic clock less the spans the player could not
    // play, in nanoseconds.
    std::int64_t gameNanoseconds();
    void hold();
    void release();
    double elapsed() const;  // real seconds since start, for the blink

    struct Curses;  // curses' screen, and the pad keys are read through
    std::unique_ptr<Curses> curses_;
    std::string messageAfterRestore_;
    KeyDecoder decoder_;
    TerminalWriter writer_;
    double clockAtStart_ = 0;
    std::int64_t startNanoseconds_ = 0;
    std::int64_t excludedNanoseconds_ = 0;
    std::int64_t heldSince_ = -1;  // -1 while not held
    int colourMode_ = 0;           // colours used: 16 (bright as 8-15), 8 (bright as bold) or 0
    sigset_t waitMask_{};
    sigset_t savedMask_{};

    // The model as last shown, to send only the cells that changed.
    std::array<Cell, kScreenCells> shown_{};
    bool shownValid_ = false;
    std::uint64_t shownChanges_ = 0;
    bool blinkShown_ = true;
    std::array<int, kScreenRows> blinkingInRow_{};
    int blinkingCells_ = 0;

    int rowsShown_ = 24;  // 24, or 25 when the terminal has room for row 25
    int originRow_ = 0;
    int originColumn_ = 0;
    int terminalRows_ = 0;
    int terminalColumns_ = 0;
    bool tooSmall_ = false;
    bool lastCellWritable_ = true;
    bool inputMayBePending_ = true;  // curses may hold input the terminal no longer shows
    bool inputGone_ = false;         // the terminal hung up: nothing to wait for there
};

}  // namespace qr
