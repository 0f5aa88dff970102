#pragma once
// The text screen, keyboard and clock as the game uses them. Drawing goes
// into an 80x25 model of code page 437 cells; an implementation shows the
// model when the game polls the keyboard or waits, and supplies the keys and
// the clock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace qr {

class PlayerDevices;

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr std::size_t kScreenCells = std::size_t{kScreenRows} * kScreenColumns;
constexpr int kUnchanged = -1;  // for a row, column or background left as it is
// A wait with no time set: only a key ends it.
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

// Colours are the 16 PC text colours; a foreground of 16 + c is c blinking.
enum Colour : int {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGrey = 7,
    kDarkGrey = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15,
    kBlinking = 16,
};

// PC scan codes of the extended keys, delivered as a zero character followed
// by the code.
enum ScanCode : std::uint8_t {
    kScanShiftTab = 15,
    kScanF1 = 59,
    kScanF2 = 60,
    kScanF3 = 61,
    kScanF4 = 62,
    kScanF5 = 63,
    kScanF6 = 64,
    kScanF7 = 65,
    kScanF8 = 66,
    kScanF9 = 67,
    kScanF10 = 68,
    kScanHome = 71,
    kScanUp = 72,
    kScanPageUp = 73,
    kScanLeft = 75,
    kScanRight = 77,
    kScanEnd = 79,
    kScanDown = 80,
    kScanPageDown = 81,
    kScanInsert = 82,
    kScanDelete = 83,
    kScanF11 = 133,
    kScanF12 = 134,
};

// The one-character keys that the game and the terminal name by their code.
enum KeyByte : std::uint8_t {
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyCtrlBackspace = 127,  // what a PC gives for Ctrl+Backspace
};

inline std::string extendedKey(std::uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}
inline bool isExtendedKey(std::string_view key) {
    return key.size() == 2 && key[0] == '\0';
}

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t foreground = kLightGrey;
    std::uint8_t background = kBlack;
    bool operator==(const Cell&) const = default;
};

class ScreenModel {
  public:
    // Rows and columns count from 1.
    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    Cell& at(int row, int column) { return cells_[index(row, column)]; }
    static bool contains(int row, int column) {
        return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
    }

  private:
    static std::size_t index(int row, int column);
    std::array<Cell, kScreenCells> cells_{};
};

class Console {
  public:
    virtual ~Console() = default;

    void clearScreen();
    void setColours(int foreground, int background = kUnchanged);
    // Either coordinate may be kUnchanged.
    void moveCursor(int row, int column, bool visible);
    void showCursor(bool visible);
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorVisible() const { return cursorVisible_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    // Writes at the cursor, which moves one column per character. A line feed
    // moves to column 1 of the next row; on row 24 it scrolls rows 1 to 24 up
    // and blanks row 24, leaving row 25 alone.
    void write(std::string_view text, bool lineFeed = false);
    void lineFeed();

    const ScreenModel& screen() const { return screen_; }
    // Counts every change to the cells (a write of what a cell already holds
    // is none), so a display knows when it must compare the screen again.
    std::uint64_t cellChangeCount() const { return cellChanges_; }
    // The same, with every move of the cursor or change of its visibility.
    std::uint64_t changeCount() const { return cellChanges_ + changes_; }

    // Returns at once: "" when no key is waiting, one character, or a zero
    // character followed by the scan code of an extended key.
    virtual std::string pollKey() = 0;
    // Seconds since midnight with fractions. It never runs backwards, and it
    // stands still while the player cannot play: while the program is
    // stopped, or while the window is too small to show the game.
    virtual double clock() = 0;
    // Shows the screen and returns when the clock shows at least the given
    // value; keys typed meanwhile are kept for the polls.
    virtual void sleepUntil(double clockValue) = 0;
    // Shows the screen and returns once a key is waiting (at once when one
    // already is) or the clock shows at least the given value, whichever
    // comes first; kNoDeadline waits for a key alone. The screen is kept up
    // to date meanwhile. It may return sooner, so callers poll, then wait
    // again for their next moment of change.
    virtual void awaitKey(double clockValue) = 0;

    // The players' own devices whose keys this console takes, or null for a
    // console with the shared keyboard alone.
    virtual PlayerDevices* playerDevices() { return nullptr; }

  private:
    void put(std::uint8_t character);

    ScreenModel screen_;
    int foreground_ = kLightGrey;
    int background_ = kBlack;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = true;
    std::uint64_t cellChanges_ = 0;
    std::uint64_t changes_ = 0;
};

// The one way a stage waits for a key: polls, and while no key came and the
// clock is short of the deadline, sleeps in awaitKey until a key or the
// deadline and polls again. Returns the key, or "" once the clock shows the
// deadline with no key; with kNoDeadline it returns only a key. A key
// waiting already is taken at once, even past the deadline. Costs a poll at
// the start and one after each return of awaitKey (a key, the deadline, or
// an early return such as a resize); never more than one wait between polls.
std::string nextKey(Console& console, double deadline);

}  // namespace qr
