#include "screen/platform/terminal_writer.h"

#include <utility>

#include "screen/charset/cp437.h"
#include "screen/platform/terminal_capabilities.h"

namespace qr {
TerminalWriter::TerminalWriter(TerminalStrings strings, GlyphEncoder encoder)
    : strings_(std::move(strings)), encoder_(std::move(encoder)) {}

void TerminalWriter::forget() {
    encoder_.forget();
    penKnown_ = false;
    cursorKnown_ = false;
    cursorShown_ = -1;
}

std::string TerminalWriter::format(const std::string& capability, int a, int b) const {
    return TerminalCapabilities::format(capability, a, b);
}

void TerminalWriter::usePen(const Pen& pen, bool blank) {
    // A blank shows nothing but its background.
    if (penKnown_ && blank && pen.background == pen_.background && pen.reverse == pen_.reverse) {
        return;
    }
    if (!penKnown_ || (pen_.bold && !pen.bold) || (pen_.reverse && !pen.reverse)) {
        // Attributes are turned off only all together (the line-drawing set
        // may go with them).
        out_ += strings_.normal;
        encoder_.forget();
        pen_ = Pen{};
        penKnown_ = true;
    }
    if (pen.bold && !pen_.bold) {
        out_ += strings_.bold;
    }
    if (pen.reverse && !pen_.reverse) {
        out_ += strings_.reverse;
    }
    if (pen.foreground >= 0 && pen.foreground != pen_.foreground) {
        out_ += format(strings_.foreground, pen.foreground);
    }
    if (pen.background >= 0 && pen.background != pen_.background) {
        out_ += format(strings_.background, pen.background);
    }
    pen_ = pen;
}

void TerminalWriter::clear(const Pen& blank) {
    penKnown_ = false;  // start from the normal attributes
    usePen(blank, false);
    out_ += strings_.clear;
    cursorKnown_ = true;
    row_ = 0;
    column_ = 0;
}

bool TerminalWriter::clearShowsBackground() const {
    // Without colours the cleared screen is as blank as a blank cell.
    return strings_.clearsInBackground || strings_.foreground.empty();
}

int TerminalWriter::costOfMove(int row, int column) const {
    if (cursorKnown_ && row == row_ && column == column_) {
        return 0;
    }
    return static_cast<int>(format(strings_.move, row, column).size());
}

void TerminalWriter::moveTo(int row, int column) {
    if (cursorKnown_ && row == row_ && column == column_) {
        return;
    }
    out_ += format(strings_.move, row, column);
    cursorKnown_ = true;
    row_ = row;
    column_ = column;
}

int TerminalWriter::cursorColumnOn(int row) const {
    return cursorKnown_ && row_ == row ? column_ : -1;
}

int TerminalWriter::costOfPut(char32_t character, const Pen& pen) const {
    const bool blank = character == U' ';
    const bool samePen = penKnown_ && (pen == pen_ || (blank && pen.background == pen_.background &&
                                                       pen.reverse == pen_.reverse));
    if (!samePen) {
        return -1;
    }
    return encoder_.cost(character);
}

void TerminalWriter::put(char32_t character, const Pen& pen, int terminalColumns) {
    usePen(pen, character == U' ');
    encoder_.append(out_, character);
    ++column_;
    if (column_ >= terminalColumns) {
        cursorKnown_ = false;  // at the margin, where terminals differ
    }
}

void TerminalWriter::showCursor(bool visible) {
    const int wanted = visible ? 1 : 0;
    if (wanted != cursorShown_) {
        out_ += visible ? strings_.showCursor : strings_.hideCursor;
        cursorShown_ = wanted;
    }
}

void TerminalWriter::reset() {
    out_ += encoder_.leave();
    out_ += strings_.normal;
    out_ += strings_.showCursor;
    forget();
}

std::string TerminalWriter::take() {
    return std::exchange(out_, std::string());
}

}  // namespace qr
