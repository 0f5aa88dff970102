#include "screen/platform/terminal_renderer.h"

#include <algorithm>
#include <utility>

#include "screen/charset/cp437.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace qr {
namespace {

// Rewriting unchanged cells is cheaper than a move over a gap this short.
constexpr int kLongestGapRewritten = 4;
// A row shifted by more characters than this is drawn as it changed.
constexpr int kLongestShift = 4;
// What a move within a row about costs, for weighing one plan against another.
constexpr int kMoveEstimate = 5;

// PC colour number to curses colour number.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

constexpr Cell kBlankCell{' ', kLightGrey, kBlack};

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalWriter writer, int colourMode, bool lastCellWritable,
                                   bool cursorHides)
    : writer_(std::move(writer)),
      colourMode_(colourMode),
      lastCellWritable_(lastCellWritable),
      cursorHides_(cursorHides) {}

void TerminalRenderer::place(int terminalRows, int terminalColumns, int originRow,
                             int originColumn) {
    terminalRows_ = terminalRows;
    terminalColumns_ = terminalColumns;
    originRow_ = originRow;
    originColumn_ = originColumn;
}

void TerminalRenderer::beginPresent(const ScreenModel& model, const ScreenDamage& damage,
                                    bool blinkShown) {
    model_ = &model;
    damage_ = &damage;
    blinkShown_ = blinkShown;
    plannedRow_ = 0;
    doneRow_ = 0;
    doneUpTo_ = 0;
}

Pen TerminalRenderer::penFor(const Cell& cell) const {
    const int foreground = cell.foreground % kBlinking;
    const int background = cell.background % 8;
    Pen pen;
    if (colourMode_ == 16) {
        pen.foreground = kCursesColour[foreground % 8] + (foreground >= 8 ? 8 : 0);
        pen.background = kCursesColour[background];
    } else if (colourMode_ == 8) {
        pen.foreground = kCursesColour[foreground % 8];
        pen.background = kCursesColour[background];
        pen.bold = foreground >= 8;
    } else {
        pen.bold = foreground >= 8;
        pen.reverse = background != kBlack;
    }
    return pen;
}

char32_t TerminalRenderer::glyphOf(const Cell& cell) const {
    // A blinking cell in its hidden half shows a blank in its background.
    if (cell.foreground >= kBlinking && !blinkShown_) {
        return U' ';
    }
    return cp437ToUnicode(cell.character);
}

bool TerminalRenderer::looksAlike(const Cell& a, const Cell& b) const {
    const char32_t glyph = glyphOf(a);
    if (glyph != glyphOf(b)) {
        return false;
    }
    const Pen pa = penFor(a);
    const Pen pb = penFor(b);
    if (glyph == U' ') {
        return pa.background == pb.background && pa.reverse == pb.reverse;
    }
    return pa == pb;
}

void TerminalRenderer::showNotice(const std::vector<std::wstring>& texts) {
    // Drawn like the game, through the writer and its encoder, on a screen
    // cleared from the top whatever the game's cursor was doing.
    const Pen pen = penFor(Cell{' ', kYellow, kBlack});
    writer_.clear(penFor(kBlankCell));
    const int count = static_cast<int>(texts.size());
    const int top = std::max(0, (terminalRows_ - count) / 2);
    for (int i = 0; i < count && top + i < terminalRows_; ++i) {
        const std::wstring& text = texts[static_cast<std::size_t>(i)];
        const int length = std::min(static_cast<int>(text.size()), terminalColumns_);
        const int left = std::max(0, (terminalColumns_ - length) / 2);
        for (int k = 0; k < length; ++k) {
            if (!writable(top + i, left + k)) {
                break;  // it would scroll this terminal
            }
            writer_.moveTo(top + i, left + k);
            writer_.put(static_cast<char32_t>(text[static_cast<std::size_t>(k)]), pen,
                        terminalColumns_);
        }
    }
    writer_.showCursor(false);
    parkCursor();
}

void TerminalRenderer::parkCursor() {
    // A cursor that cannot be hidden waits in the corner, out of the picture.
    if (!cursorHides_) {
        writer_.moveTo(terminalRows_ - 1, terminalColumns_ - 1);
    }
}

bool TerminalRenderer::writable(int terminalRow, int terminalColumn) const {
    return lastCellWritable_ || terminalRow != terminalRows_ - 1 ||
           terminalColumn != terminalColumns_ - 1;
}

void TerminalRenderer::bridgeGap(int terminalRow, int terminalColumn, const Cell* has) {
    // Over a short gap of cells that stay as they are, writing them again
    // costs less than a move.
    const int at = writer_.cursorColumnOn(terminalRow);
    if (at < originColumn_ || at >= terminalColumn || terminalColumn - at > kLongestGapRewritten) {
        return;
    }
    int cost = 0;
    for (int c = at; c < terminalColumn; ++c) {
        const Cell& gap = has[c - originColumn_];
        const int one = writer_.costOfPut(glyphOf(gap), penFor(gap));
        if (one < 0) {
            return;  // a change of colours: the move is cheaper
        }
        cost += one;
    }
    if (cost < writer_.costOfMove(terminalRow, terminalColumn)) {
        for (int c = at; c < terminalColumn; ++c) {
            const Cell& gap = has[c - originColumn_];
            writer_.put(glyphOf(gap), penFor(gap), terminalColumns_);
        }
    }
}

void TerminalRenderer::putAt(int row, int column, const Cell& cell, const Cell* has) {
    const int terminalRow = originRow_ + row - 1;
    const int terminalColumn = originColumn_ + column - 1;
    if (!writable(terminalRow, terminalColumn)) {
        return;  // writing the last cell would scroll this terminal
    }
    bridgeGap(terminalRow, terminalColumn, has);
    writer_.moveTo(terminalRow, terminalColumn);
    writer_.put(glyphOf(cell), penFor(cell), terminalColumns_);
}

void TerminalRenderer::sendCell(int row, int column, const Cell& cell) {
    putAt(row, column, cell, &damage_->shown(row, 1));
}

void TerminalRenderer::clearAll() {
    writer_.clear(penFor(kBlankCell));
}

// What a terminal's row holds, by screen column, and which of it is known.
struct RowShown {
    std::array<Cell, kScreenColumns> cells{};
    std::array<bool, kScreenColumns> known{};
};

namespace {

// The row after deleting shift characters at column: the cells before it
// as they are now, the old ones after it moved left, and at the end cells
// from beyond the picture or blanks, known where endsKnown.
RowShown afterShift(const Cell* now, const Cell* before, int column, int shift, bool endsKnown) {
    RowShown row;
    for (int c = 1; c <= kScreenColumns; ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        if (c < column) {
            row.cells[i] = now[i];
            row.known[i] = true;
        } else if (c + shift <= kScreenColumns) {
            row.cells[i] = before[i + static_cast<std::size_t>(shift)];
            row.known[i] = true;
        } else {
            row.cells[i] = kBlankCell;
            row.known[i] = endsKnown;
        }
    }
    return row;
}

bool anyBlinking(const Cell* now, const Cell* before) {
    for (int c = 0; c < kScreenColumns; ++c) {
        if (now[c].foreground >= kBlinking || before[c].foreground >= kBlinking) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool TerminalRenderer::rightAlready(const RowShown& shown, const Cell* now, int column) const {
    const auto i = static_cast<std::size_t>(column - 1);
    return shown.known[i] && looksAlike(shown.cells[i], now[i]);
}

int TerminalRenderer::repairCost(const RowShown& shown, const Cell* now, int column) const {
    int cost = 0;
    bool drawing = false;
    for (int c = column; c <= kScreenColumns; ++c) {
        const bool right = rightAlready(shown, now, c);
        cost += right ? 0 : (drawing ? 0 : kMoveEstimate) + 1;
        drawing = !right;
    }
    return cost;
}

bool TerminalRenderer::shiftRow(int row, int column) {
    const Cell* now = &model_->at(row, 1);
    // The tracker has taken the cells up to this one as shown; after it the
    // terminal still has the old ones.
    const Cell* before = &damage_->shown(row, 1);
    if (anyBlinking(now, before)) {
        return false;  // a blink's turn is no shift
    }
    // What drawing the changes as they are would cost, about.
    int plain = 1;
    for (int c = column + 1; c <= kScreenColumns; ++c) {
        plain += now[c - 1] == before[c - 1] ? 0 : 1;
    }
    if (plain <= kMoveEstimate * 2) {
        return false;
    }
    // Cells that come in at the row's end: from beyond the picture, or blank
    // in the background in use. Known only where clears and deletions leave
    // the background showing, and the pen's background is the blank's.
    const bool endsKnown =
        writer_.clearShowsBackground() && writer_.costOfPut(U' ', penFor(kBlankCell)) >= 0;
    int bestShift = 0;
    int bestCost = plain;
    RowShown best;
    for (int shift = 1; shift <= kLongestShift; ++shift) {
        RowShown shown = afterShift(now, before, column, shift, endsKnown);
        const int cost = repairCost(shown, now, column);
        if (cost < bestCost) {
            bestCost = cost;
            bestShift = shift;
            best = shown;
        }
    }
    if (bestShift == 0) {
        return false;
    }
    writer_.moveTo(originRow_ + row - 1, originColumn_ + column - 1);
    const int deleting = writer_.costOfDelete(bestShift);
    if (deleting < 0 || bestCost + deleting >= plain) {
        return false;  // nothing sent yet but the move, made anyway
    }
    writer_.deleteAt(bestShift);
    for (int c = column; c <= kScreenColumns; ++c) {
        if (!rightAlready(best, now, c)) {
            const auto i = static_cast<std::size_t>(c - 1);
            putAt(row, c, now[i], best.cells.data());
            best.cells[i] = now[i];
            best.known[i] = true;
        }
    }
    doneRow_ = row;
    doneUpTo_ = kScreenColumns;
    return true;
}

bool TerminalRenderer::eraseRun(int row, int column, const Cell& cell) {
    const Pen pen = penFor(cell);
    if (glyphOf(cell) != U' ' || pen.reverse || !writer_.canErase()) {
        return false;
    }
    const Cell* now = &model_->at(row, 1);
    const Cell* before = &damage_->shown(row, 1);
    int end = column;
    int changed = 0;
    while (end <= kScreenColumns && looksAlike(now[end - 1], cell)) {
        // Past this cell the tracker has not taken the new cells yet.
        changed += end == column || !(now[end - 1] == before[end - 1]);
        ++end;
    }
    const int count = end - column;
    const int terminalRow = originRow_ + row - 1;
    const int terminalColumn = originColumn_ + column - 1;
    // After the erase the cursor still stands at the run's start.
    const int erasing = writer_.costOfErase(count) + kMoveEstimate;
    if (count < 2 || erasing >= changed) {
        return false;
    }
    writer_.moveTo(terminalRow, terminalColumn);
    writer_.erase(count, pen);
    doneRow_ = row;
    doneUpTo_ = end - 1;
    return true;
}

void TerminalRenderer::drawCell(int row, int column, const Cell& cell, bool /*blinkShown*/,
                                bool afterClear) {
    if (afterClear) {
        // Blanks in black are there already after a clear that shows the
        // background; glyphOf knows the blink's phase.
        const bool looksBlank =
            glyphOf(cell) == U' ' && cell.background % 8 == kBlack && !penFor(cell).reverse;
        if (!(looksBlank && writer_.clearShowsBackground())) {
            sendCell(row, column, cell);
        }
        return;
    }
    if (row == doneRow_ && column <= doneUpTo_) {
        return;  // a shift or an erase has drawn it already
    }
    if (row != plannedRow_) {
        plannedRow_ = row;
        if (shiftRow(row, column)) {
            return;
        }
    }
    if (eraseRun(row, column, cell)) {
        return;
    }
    sendCell(row, column, cell);
}

}  // namespace qr
