#pragma once
// Which cells of a console's model a display must draw again, row by row:
// the display keeps one ScreenDamage and, at every present, lets it send the
// cells that changed since the last one (and the blinking cells, when the
// blink turned) to its Renderer. Rows whose cells all stay as they were cost
// one comparison; nothing is compared at all when no cell of the model
// changed (Console::cellChangeCount) and the blink did not turn.

#include <array>
#include <cstdint>

#include "screen/console.h"

namespace qr {

// What a display does with the cells the tracker hands it.
class Renderer {
  public:
    virtual ~Renderer() = default;
    // Every cell is drawn afresh from here on: the display blanks itself
    // (blanks in black) before the cells come.
    virtual void clearAll() = 0;
    // Draws one cell of the 80x25 screen (rows and columns from 1) as it
    // now looks: its character in its colours, or, when it blinks and
    // blinkShown is false, a blank in its background. afterClear: the
    // display was blanked just before, so a cell that looks blank in black
    // may be left out. The tracker has taken the cell as shown already, so
    // shown() gives the cells up to it as the display now has them.
    virtual void drawCell(int row, int column, const Cell& cell, bool blinkShown,
                          bool afterClear) = 0;
};

class ScreenDamage {
  public:
    // Draws through the renderer what rows 1 to rows of the model need: every
    // cell after invalidate() (or the first time), else the cells that
    // changed, and the blinking ones when blinkTurned.
    void present(const Console& console, int rows, bool blinkTurned, bool blinkShown,
                 Renderer& renderer);
    // The display lost its picture (a resize, a stop): the next present
    // draws every cell.
    void invalidate();
    // Blinking cells among those shown: a display wakes for the blink's turn
    // only while there are some.
    int blinkingCells() const { return blinkingCells_; }
    // A cell as the display was last given it.
    const Cell& shown(int row, int column) const { return shown_[index(row, column)]; }

  private:
    static std::size_t index(int row, int column) {
        return static_cast<std::size_t>(row - 1) * kScreenColumns +
               static_cast<std::size_t>(column - 1);
    }
    void repaint(const ScreenModel& model, int rows, bool blinkShown, Renderer& renderer);
    void presentRow(const ScreenModel& model, int row, bool blinkTurned, bool blinkShown,
                    Renderer& renderer);

    std::array<Cell, kScreenCells> shown_{};
    bool valid_ = false;
    std::uint64_t changes_ = 0;  // the model's cell changes when last shown
    std::array<int, kScreenRows> blinkingInRow_{};
    int blinkingCells_ = 0;
};

}  // namespace qr
