#include "screen/platform/terminal_writer.h"

#include <utility>

#include "screen/charset/cp437.h"
#include "screen/platform/terminal_capabilities.h"

namespace qr {
TerminalWriter::TerminalWriter(TerminalStrings strings, GlyphEncoder encoder)
    : strings_(std::move(strings)), encoder_(std::move(encoder)) {}

void TerminalWriter::forget() {
    keeping_ = false;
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
    keeping_ = false;   // the picture is drawn afresh: nothing to keep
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

std::string TerminalWriter::movement(int row, int column) const {
    if (cursorKnown_ && row == row_ && column == column_) {
        return {};
    }
    std::string best = format(strings_.move, row, column);
    if (!cursorKnown_ || row != row_) {
        return best;
    }
    const auto consider = [&best](std::string candidate) {
        if (!candidate.empty() && candidate.size() < best.size()) {
            best = std::move(candidate);
        }
    };
    consider(format(strings_.column, column));
    if (column == 0) {
        consider(strings_.carriageReturn);
    } else if (!strings_.carriageReturn.empty()) {
        if (column == 1 && !strings_.right1.empty()) {
            consider(strings_.carriageReturn + strings_.right1);
        }
        const std::string along = format(strings_.right, column);
        if (!along.empty()) {
            consider(strings_.carriageReturn + along);
        }
    }
    const int by = column - column_;
    if (by == 1) {
        consider(strings_.right1);
    } else if (by == -1) {
        consider(strings_.left1);
    }
    consider(format(by > 0 ? strings_.right : strings_.left, by > 0 ? by : -by));
    return best;
}

int TerminalWriter::costOfMove(int row, int column) const {
    return static_cast<int>(movement(row, column).size());
}

void TerminalWriter::moveTo(int row, int column) {
    out_ += movement(row, column);
    cursorKnown_ = true;
    row_ = row;
    column_ = column;
}

// dch1 for one character where it is shorter, dch for more; dch1 repeated
// where the terminal has no dch.
std::string TerminalWriter::deletion(int count) const {
    const std::string once = format(strings_.deleteChars, count);
    if (count == 1 && !strings_.deleteChar1.empty() &&
        (once.empty() || strings_.deleteChar1.size() < once.size())) {
        return strings_.deleteChar1;
    }
    if (once.empty()) {
        std::string repeated;
        for (int i = 0; i < count; ++i) {
            repeated += strings_.deleteChar1;
        }
        return repeated;
    }
    return once;
}

bool TerminalWriter::canDelete() const {
    return cursorKnown_ && (!strings_.deleteChars.empty() || !strings_.deleteChar1.empty());
}

int TerminalWriter::costOfDelete(int count) const {
    return canDelete() ? static_cast<int>(deletion(count).size()) : -1;
}

void TerminalWriter::deleteAt(int count) {
    if (canDelete() && count > 0) {
        out_ += deletion(count);
    }
}

bool TerminalWriter::canErase() const {
    // Where erased cells may come in the terminal's own background, they
    // would not show the game's.
    return !strings_.eraseChars.empty() && clearShowsBackground();
}

int TerminalWriter::costOfErase(int count) const {
    return canErase() ? static_cast<int>(format(strings_.eraseChars, count).size()) : -1;
}

void TerminalWriter::erase(int count, const Pen& blank) {
    if (!canErase() || count <= 0) {
        return;
    }
    usePen(blank, true);
    out_ += format(strings_.eraseChars, count);
}

void TerminalWriter::keepCursor() {
    keeping_ = cursorKnown_ && !strings_.saveCursor.empty() && !strings_.restoreCursor.empty();
    keptAt_ = out_.size();
    keptRow_ = row_;
    keptColumn_ = column_;
    keptPenKnown_ = penKnown_;
    keptPen_ = pen_;
}

void TerminalWriter::returnCursor() {
    if (!keeping_) {
        return;
    }
    keeping_ = false;
    if (cursorKnown_ && row_ == keptRow_ && column_ == keptColumn_) {
        return;
    }
    // Some terminals restore the attributes with the cursor, others leave
    // them: rc is used only where both are the same, else the pen would be
    // lost and cost more than the move. The next update then finds the
    // pen it draws in already set, and restores.
    const bool samePen = keptPenKnown_ && penKnown_ && keptPen_ == pen_;
    const std::size_t saveAndRestore = strings_.saveCursor.size() + strings_.restoreCursor.size();
    if (!samePen || (cursorKnown_ && movement(keptRow_, keptColumn_).size() <= saveAndRestore)) {
        moveTo(keptRow_, keptColumn_);
        return;
    }
    out_.insert(keptAt_, strings_.saveCursor);
    out_ += strings_.restoreCursor;
    cursorKnown_ = true;
    row_ = keptRow_;
    column_ = keptColumn_;
    // So may the character set be, outside UTF-8.
    if (encoder_.codeset() != Codeset::kUtf8) {
        encoder_.forget();
    }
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
