#pragma once
// The bytes that bring a terminal's screen up to date, written with the
// terminal's own escape sequences. It remembers what the terminal is doing
// (its colours, where its cursor stands, whether the cursor shows), so it
// sends only what changes: a countdown digit in the colours already set
// costs one move there, the digit and one move back, with no resetting of
// the colours after every update.

#include <cstdint>
#include <string>

#include "screen/platform/glyph_encoder.h"

namespace qr {

// The colours and attributes a cell is drawn with, in terminal colour
// numbers; -1 leaves the colour as the terminal has it.
struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

// The escape sequences used, as the terminal's description gives them.
// cup, setaf and setab take parameters in terminfo's notation.
struct TerminalStrings {
    std::string normal;   // sgr0: every attribute off
    std::string bold;     // bold
    std::string reverse;  // rev
    std::string clear;    // clear: the whole screen blank, the cursor home
    std::string hideCursor;
    std::string showCursor;
    std::string move;        // cup
    std::string foreground;  // setaf
    std::string background;  // setab
    // The terminal fills cleared cells with the background colour in use.
    bool clearsInBackground = false;

    // The cheaper sequences, each "" where the terminal lacks it: then the
    // writer does without (cup alone always works).
    std::string carriageReturn;  // cr
    std::string column;          // hpa: to a column of the same row
    std::string right;           // cuf and cuf1: along the row
    std::string right1;
    std::string left;  // cub and cub1
    std::string left1;
    std::string deleteChars;  // dch and dch1: the rest of the row shifts left
    std::string deleteChar1;
    std::string eraseChars;  // ech: blanks from the cursor, which stays
    std::string saveCursor;  // sc and rc
    std::string restoreCursor;
};

class TerminalWriter {
  public:
    // Characters reach the terminal through the encoder (UTF-8 by default).
    explicit TerminalWriter(TerminalStrings strings = {}, GlyphEncoder encoder = {});

    // Someone else wrote to the terminal: nothing about it is known now.
    void forget();
    // Blanks the screen in the pen's background.
    void clear(const Pen& blank);
    // True when clear() leaves its cells in the pen it was given, so blank
    // cells need not be drawn afterwards.
    bool clearShowsBackground() const;
    // Moves the cursor to a cell, counted from 0.
    void moveTo(int row, int column);
    // The cursor's column on its row, or -1 when unknown.
    int cursorColumnOn(int row) const;
    // Writes one character at the cursor in the pen; a blank needs only the
    // right background. The cursor moves on one column; the last column of
    // the terminal leaves it nowhere known.
    void put(char32_t character, const Pen& pen, int terminalColumns);
    // The bytes put() would send for the character in the pen without
    // moving; -1 when the pen would have to change.
    int costOfPut(char32_t character, const Pen& pen) const;
    int costOfMove(int row, int column) const;

    // Deletes count characters at the cursor: the cells after them on the
    // terminal's row move left, and the row's last cells come in blank (in
    // the background in use where clears show it). False, with nothing sent,
    // where the terminal cannot or the cursor is not known.
    bool canDelete() const;
    int costOfDelete(int count) const;
    void deleteAt(int count);
    // Blanks count cells from the cursor in the pen's background, leaving
    // the cursor; only where such blanks show that background.
    bool canErase() const;
    int costOfErase(int count) const;
    void erase(int count, const Pen& blank);

    // Drawing elsewhere that ends with the cursor back where it stands now:
    // keepCursor() before, returnCursor() after. Between them the writer
    // may save and restore the cursor instead of moving back, where that
    // is shorter.
    void keepCursor();
    void returnCursor();
    void showCursor(bool visible);
    // The normal attributes and a visible cursor, for handing the terminal
    // over to someone else.
    void reset();

    bool empty() const { return out_.empty(); }
    // The bytes built so far, which are then gone from the writer.
    std::string take();

  private:
    void usePen(const Pen& pen, bool blank);
    std::string format(const std::string& capability, int a, int b = 0) const;
    // The bytes of the shortest way from the cursor to the cell.
    std::string movement(int row, int column) const;
    std::string deletion(int count) const;

    TerminalStrings strings_;
    GlyphEncoder encoder_;
    std::string out_;
    bool penKnown_ = false;
    Pen pen_;
    bool cursorKnown_ = false;
    int row_ = 0;
    int column_ = 0;
    int cursorShown_ = -1;  // 0, 1, or -1 unknown
    // What keepCursor() found: where the save would go in out_, and there.
    bool keeping_ = false;
    std::size_t keptAt_ = 0;
    int keptRow_ = 0;
    int keptColumn_ = 0;
    bool keptPenKnown_ = false;
    Pen keptPen_;
};

}  // namespace qr
