#pragma once
// The screen model's cells drawn on the terminal through its writer: where
// the 80x25 picture stands on the terminal, the colours a cell takes, and
// the cheapest way to bring a changed row up to date. A row whose cells
// moved left (the title's ticker) is shifted by deleting characters; a run
// of blanks is erased in one sequence where the terminal fills erased cells
// with the colour in use; a gap of a few unchanged cells is written again
// where that is shorter than a move over it.

#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/platform/terminal_writer.h"
#include "screen/screen_damage.h"

namespace qr {

struct RowShown;

class TerminalRenderer : public Renderer {
  public:
    // colourMode: 16 (bright as 8-15), 8 (bright as bold) or 0 (none).
    // lastCellWritable: writing the terminal's last cell does not scroll it.
    // cursorHides: the terminal can hide its cursor.
    TerminalRenderer(TerminalWriter writer, int colourMode, bool lastCellWritable,
                     bool cursorHides);
    TerminalRenderer() = default;

    // The terminal's size and where the picture's top left cell stands.
    void place(int terminalRows, int terminalColumns, int originRow, int originColumn);
    // Before the damage tracker hands over the cells of one present: the
    // model they come from, the cells the terminal has, the blink's phase.
    void beginPresent(const ScreenModel& model, const ScreenDamage& damage, bool blinkShown);

    // The notice's lines centred on a screen cleared from the top.
    void showNotice(const std::vector<std::wstring>& texts);
    // Where a hidden cursor stands on a terminal that cannot hide it.
    void parkCursor();

    Pen penFor(const Cell& cell) const;
    TerminalWriter& writer() { return writer_; }

    void clearAll() override;
    void drawCell(int row, int column, const Cell& cell, bool blinkShown, bool afterClear) override;

  private:
    // What the terminal shows for a cell: its character, or a blank in the
    // hidden half of a blink.
    char32_t glyphOf(const Cell& cell) const;
    bool looksAlike(const Cell& a, const Cell& b) const;
    void sendCell(int row, int column, const Cell& cell);
    // Rewrites the unchanged cells between the terminal's cursor and a cell
    // about to be drawn, where that is shorter than moving there; has holds
    // the row's 80 cells as the terminal shows them.
    void bridgeGap(int terminalRow, int terminalColumn, const Cell* has);
    void putAt(int row, int column, const Cell& cell, const Cell* has);
    bool writable(int terminalRow, int terminalColumn) const;
    // The row's cells from a column on, when they moved left: deletes there
    // and draws only what the shift leaves wrong. False where that would
    // cost more than drawing the changed cells, with nothing sent.
    bool shiftRow(int row, int column);
    // Whether the terminal's row already shows the model's cell there, and
    // about what drawing the rest of the row from a column would cost.
    bool rightAlready(const RowShown& shown, const Cell* now, int column) const;
    int repairCost(const RowShown& shown, const Cell* now, int column) const;
    // A run of blanks from the cell in one erase, when that is shorter.
    bool eraseRun(int row, int column, const Cell& cell);

    TerminalWriter writer_;
    int colourMode_ = 0;
    bool lastCellWritable_ = true;
    bool cursorHides_ = true;
    int terminalRows_ = 0;
    int terminalColumns_ = 0;
    int originRow_ = 0;
    int originColumn_ = 0;

    const ScreenModel* model_ = nullptr;
    const ScreenDamage* damage_ = nullptr;
    bool blinkShown_ = true;
    int plannedRow_ = 0;  // the row whose first changed cell came last
    int doneRow_ = 0;     // cells of this row up to doneUpTo_ are drawn already
    int doneUpTo_ = 0;
};

}  // namespace qr
