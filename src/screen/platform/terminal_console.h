#pragma once
// The console on a real terminal through ncursesw. The game draws into the
// screen model; the model reaches the terminal only when the game polls the
// keyboard or waits, and then only the cells that changed.

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "screen/console.h"
#include "screen/platform/key_decoder.h"

struct screen;  // curses' SCREEN

namespace qr {

class TerminalConsole : public Console {
  public:
    // Starts curses on stdin and stdout, which must be a terminal; throws
    // std::runtime_error otherwise. One at a time per process.
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // True when both stdin and stdout are terminals.
    static bool standardStreamsAreTerminals();

    // Returns at once when a key is waiting; otherwise waits for input at
    // most about 2 ms, so a polling loop does not spin.
    std::string pollKey() override;
    double clock() override;
    void sleepUntil(double clockValue) override;

    // Shows the model now (what a poll does first).
    void present();
    // Repaints every cell, as after a resize.
    void redrawAll();

  private:
    struct CursorState {
        int row = 0;
        int column = 0;
        bool visible = false;
        bool operator==(const CursorState&) const = default;
    };

    void startColours();
    void layOut();
    void showNotice();
    // The colour pair for a PC colour pair, adding bold or reverse video
    // where the terminal has too few colours.
    short pairFor(int foreground, int background, unsigned& attributes) const;
    void drawCell(int row, int column, const Cell& cell);
    // Moves the terminal's cursor where the model has it; false when
    // nothing changed. Drawing cells moves curses' cursor, so after any
    // drawing (cellsDrawn) it is put back even when the model's is unchanged.
    bool showCursorFromModel(bool cellsDrawn);
    // Waits until the terminal has input, a signal comes or the time is up;
    // false when the time ran out quietly.
    bool waitForInput(double seconds, bool watchInput);
    // Waits for input up to the time given, then lets curses read it.
    void readWaiting(double seconds);
    // Reads what curses has until a key is complete or nothing is left.
    void readInput();
    double elapsed() const;
    bool blinkShownAt(double seconds) const;

    ::screen* screen_ = nullptr;
    KeyDecoder decoder_;
    double clockAtStart_ = 0;
    timespec monotonicStart_{};
    int colourMode_ = 0;  // colours used: 16 (bright as 8-15), 8 (bright as bold) or 0

    // The model as last shown, to send only the cells that changed.
    std::array<Cell, kScreenCells> shown_{};
    bool shownValid_ = false;
    std::uint64_t shownChanges_ = 0;
    CursorState shownCursor_;
    bool blinkShown_ = true;
    std::array<int, kScreenRows> blinkingInRow_{};
    int blinkingCells_ = 0;
    int cursorMode_ = -1;  // last curs_set value

    int rowsShown_ = 24;  // 24, or 25 when the terminal has room for row 25
    int originRow_ = 0;
    int originColumn_ = 0;
    bool tooSmall_ = false;
    bool inputMayBePending_ = true;  // curses may hold input the terminal no longer shows
    double lastLooked_ = 0;
};

}  // namespace qr
