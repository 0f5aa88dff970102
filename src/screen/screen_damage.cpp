#include "screen/screen_damage.h"

#include <algorithm>

namespace qr {

void ScreenDamage::invalidate() {
    valid_ = false;
    blinkingInRow_.fill(0);
    blinkingCells_ = 0;
}

void ScreenDamage::present(const Console& console, int rows, bool blinkTurned, bool blinkShown,
                           Renderer& renderer) {
    const bool turned = blinkTurned && blinkingCells_ > 0;
    if (!valid_) {
        repaint(console.screen(), rows, blinkShown, renderer);
    } else if (changes_ != console.cellChangeCount() || turned) {
        // The rows are compared only when a cell really changed or the
        // blink turned.
        for (int row = 1; row <= rows; ++row) {
            presentRow(console.screen(), row, turned, blinkShown, renderer);
        }
    }
    changes_ = console.cellChangeCount();
}

void ScreenDamage::repaint(const ScreenModel& model, int rows, bool blinkShown,
                           Renderer& renderer) {
    renderer.clearAll();
    blinkingInRow_.fill(0);
    blinkingCells_ = 0;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = model.at(row, column);
            const bool blinks = cell.foreground >= kBlinking;
            blinkingInRow_[static_cast<std::size_t>(row - 1)] += blinks;
            blinkingCells_ += blinks;
            shown_[index(row, column)] = cell;
            renderer.drawCell(row, column, cell, blinkShown, true);
        }
    }
    valid_ = true;
}

void ScreenDamage::presentRow(const ScreenModel& model, int row, bool blinkTurned, bool blinkShown,
                              Renderer& renderer) {
    const Cell* cells = &model.at(row, 1);
    Cell* shown = &shown_[index(row, 1)];
    const std::size_t r = static_cast<std::size_t>(row - 1);
    const bool blinkRow = blinkTurned && blinkingInRow_[r] > 0;
    if (!blinkRow && std::equal(cells, cells + kScreenColumns, shown)) {
        return;  // most rows stay as they are
    }
    int blinking = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = cells[column - 1];
        const bool blinks = cell.foreground >= kBlinking;
        blinking += blinks;
        if (cell != shown[column - 1] || (blinks && blinkRow)) {
            shown[column - 1] = cell;
            renderer.drawCell(row, column, cell, blinkShown, false);
        }
    }
    blinkingCells_ += blinking - blinkingInRow_[r];
    blinkingInRow_[r] = blinking;
}

}  // namespace qr
