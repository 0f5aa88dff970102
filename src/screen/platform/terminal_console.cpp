#include "screen/platform/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "screen/charset/cp437.h"
#include "screen/platform/terminal_restore.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace qr {
namespace {

// How long Escape waits for the rest of a key sequence.
constexpr int kEscapeDelayMs = 25;
// The longest a poll with no key waiting waits for one.
constexpr double kPollWait = 0.002;
// Waiting still asks curses this often, so a resize is never missed.
constexpr double kLookForResizeEvery = 0.05;
// Half a blink period: shown, then hidden, as on the PC.
constexpr double kBlinkHalfPeriod = 0.45;
// Keys read ahead while sleeping; beyond this they wait in the terminal.
constexpr std::size_t kMostKeysAhead = 64;
constexpr int kNeededRows = 24;

// PC colour number to curses colour number.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

timespec monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

double secondsBetween(const timespec& from, const timespec& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) +
           static_cast<double>(to.tv_nsec - from.tv_nsec) * 1e-9;
}

double localSecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(now.tv_nsec) * 1e-9;
}

// The box and block characters need a UTF-8 locale; fall back to C.UTF-8
// when the environment names none.
void chooseLocale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// A terminfo string as bytes, with its padding marks taken out.
std::string capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    std::string out;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

int eraseByteOf(int fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) {
        const int erase = modes.c_cc[VERASE];
        if (erase == 8 || erase == 127) {
            return erase;
        }
    }
    return 127;
}

}  // namespace

bool TerminalConsole::standardStreamsAreTerminals() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

TerminalConsole::TerminalConsole() : decoder_(eraseByteOf(STDIN_FILENO)) {
    if (!standardStreamsAreTerminals()) {
        throw std::runtime_error("standard input and output must be a terminal");
    }
    clockAtStart_ = localSecondsSinceMidnight();
    monotonicStart_ = monotonicNow();

    termios shellModes{};
    tcgetattr(STDIN_FILENO, &shellModes);
    installTerminalRestore(shellModes);

    chooseLocale();
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        removeTerminalRestore();
        throw std::runtime_error("the terminal type is unknown (check TERM)");
    }
    setTerminalResetBytes(capability("sgr0") + capability("cnorm") + capability("rmkx") +
                          capability("rmcup"));

    cbreak();  // Ctrl-C stays the terminal's interrupt
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);

    // Teach curses the raw variants its terminal description lacks; those
    // it names under codes of its own are mapped to our keys instead.
    for (const RawSequence& raw : rawSequences()) {
        const int known = key_defined(raw.sequence.c_str());
        if (known == 0) {
            define_key(raw.sequence.c_str(), raw.keyCode);
        } else if (known > 0 && decoder_.keyFor(known).empty()) {
            decoder_.alias(known, decoder_.keyFor(raw.keyCode));
        }
    }

    startColours();
    layOut();
}

TerminalConsole::~TerminalConsole() {
    curs_set(1);
    endwin();
    removeTerminalRestore();
    delscreen(screen_);
}

void TerminalConsole::startColours() {
    if (!has_colors() || start_color() == ERR) {
        colourMode_ = 0;
        return;
    }
    if (COLORS >= 16 && COLOR_PAIRS >= 1 + 16 * 8) {
        colourMode_ = 16;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 16; ++fg) {
                const short curses = static_cast<short>(kCursesColour[fg % 8] + (fg >= 8 ? 8 : 0));
                init_pair(static_cast<short>(1 + bg * 16 + fg), curses, kCursesColour[bg]);
            }
        }
    } else if (COLOR_PAIRS > 8 * 8) {
        colourMode_ = 8;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 8; ++fg) {
                init_pair(static_cast<short>(1 + bg * 8 + fg), kCursesColour[fg],
                          kCursesColour[bg]);
            }
        }
    } else if (COLOR_PAIRS == 8 * 8) {
        // Exactly 64 pairs with pair 0 fixed as the terminal's default:
        // light grey on black lives there, black on black takes its place.
        colourMode_ = 8;
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 8; ++fg) {
                const int index = bg * 8 + fg;
                if (index != 7 && index != 0) {
                    init_pair(static_cast<short>(index), kCursesColour[fg], kCursesColour[bg]);
                }
            }
        }
        init_pair(7, COLOR_BLACK, COLOR_BLACK);
    } else {
        colourMode_ = 0;
    }
}

void TerminalConsole::layOut() {
    tooSmall_ = LINES < kNeededRows || COLS < kScreenColumns;
    rowsShown_ = LINES >= kScreenRows ? kScreenRows : kNeededRows;
    originRow_ = std::max(0, (LINES - rowsShown_) / 2);
    originColumn_ = std::max(0, (COLS - kScreenColumns) / 2);
    shownValid_ = false;
    blinkingInRow_.fill(0);
    blinkingCells_ = 0;
    cursorMode_ = -1;
    werase(stdscr);
    if (tooSmall_) {
        showNotice();
    }
}

void TerminalConsole::showNotice() {
    attr_t attributes = A_NORMAL;
    const short pair = pairFor(kYellow, kBlack, attributes);
    attr_set(attributes, pair, nullptr);
    const std::wstring size =
        L"TAMA\u00D1O ACTUAL: " + std::to_wstring(COLS) + L" X " + std::to_wstring(LINES);
    const std::wstring lines[] = {L"AGRANDE LA VENTANA A 80 X 24 COMO MINIMO", size};
    const int top = std::max(0, LINES / 2 - 1);
    for (int i = 0; i < 2; ++i) {
        const int length = static_cast<int>(lines[i].size());
        const int shown = std::min(length, COLS);
        mvaddnwstr(top + i, std::max(0, (COLS - length) / 2), lines[i].c_str(), shown);
    }
    attrset(A_NORMAL);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
}

double TerminalConsole::elapsed() const {
    return secondsBetween(monotonicStart_, monotonicNow());
}

double TerminalConsole::clock() {
    return clockAtStart_ + elapsed();
}

bool TerminalConsole::blinkShownAt(double seconds) const {
    return static_cast<long long>(std::floor(seconds / kBlinkHalfPeriod)) % 2 == 0;
}

short TerminalConsole::pairFor(int fg, int bg, attr_t& attributes) const {
    if (colourMode_ == 16) {
        return static_cast<short>(1 + bg * 16 + fg);
    }
    if (fg >= 8) {
        attributes |= A_BOLD;
    }
    if (colourMode_ == 8) {
        const int index = bg * 8 + fg % 8;
        if (COLOR_PAIRS > 64) {
            return static_cast<short>(1 + index);
        }
        return static_cast<short>(index == 7 ? 0 : index == 0 ? 7 : index);
    }
    if (bg != kBlack) {
        attributes |= A_REVERSE;
    }
    return 0;
}

void TerminalConsole::drawCell(int row, int column, const Cell& cell) {
    const int foreground = cell.foreground % kBlinking;
    const int background = cell.background % 8;
    attr_t attributes = A_NORMAL;
    const short pair = pairFor(foreground, background, attributes);
    // A blinking cell in its hidden half shows a blank in its background.
    const bool hidden = cell.foreground >= kBlinking && !blinkShown_;
    const wchar_t text[2] = {hidden ? L' ' : static_cast<wchar_t>(cp437ToUnicode(cell.character)),
                             L'\0'};
    cchar_t out{};
    setcchar(&out, text, attributes, pair, nullptr);
    mvadd_wch(originRow_ + row - 1, originColumn_ + column - 1, &out);
}

bool TerminalConsole::showCursorFromModel(bool cellsDrawn) {
    // After a write up to column 80 the model's cursor stands at column 81.
    const CursorState wanted{cursorRow(), std::min(cursorColumn(), kScreenColumns),
                             cursorVisible() && cursorRow() <= rowsShown_};
    if (!cellsDrawn && shownValid_ && wanted == shownCursor_) {
        return false;
    }
    shownCursor_ = wanted;
    move(originRow_ + std::min(wanted.row, rowsShown_) - 1, originColumn_ + wanted.column - 1);
    const int mode = wanted.visible ? 1 : 0;
    if (mode != cursorMode_) {
        curs_set(mode);
        cursorMode_ = mode;
    }
    return true;
}

void TerminalConsole::present() {
    if (tooSmall_) {
        return;
    }
    const bool blinkShown = blinkShownAt(elapsed());
    const bool blinkChanged = blinkShown != blinkShown_ && blinkingCells_ > 0;
    // The poll loops rewrite the same cells on every pass; the rows are
    // compared only when a cell really changed or the blink turned.
    const bool cellsMayDiffer = !shownValid_ || shownChanges_ != cellChangeCount() || blinkChanged;
    shownChanges_ = cellChangeCount();
    blinkShown_ = blinkShown;
    bool drew = false;
    const ScreenModel& model = screen();
    for (int row = 1; cellsMayDiffer && row <= rowsShown_; ++row) {
        const Cell* cells = &model.at(row, 1);
        Cell* shown = &shown_[static_cast<std::size_t>((row - 1) * kScreenColumns)];
        const std::size_t r = static_cast<std::size_t>(row - 1);
        const bool blinkRow = blinkChanged && blinkingInRow_[r] > 0;
        if (shownValid_ && !blinkRow && std::equal(cells, cells + kScreenColumns, shown)) {
            continue;  // most rows stay as they are
        }
        int blinking = 0;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = cells[column - 1];
            const bool blinks = cell.foreground >= kBlinking;
            blinking += blinks;
            if (!shownValid_ || cell != shown[column - 1] || (blinks && blinkRow)) {
                drawCell(row, column, cell);
                shown[column - 1] = cell;
                drew = true;
            }
        }
        blinkingCells_ += blinking - blinkingInRow_[r];
        blinkingInRow_[r] = blinking;
    }
    drew = showCursorFromModel(drew) || drew;
    shownValid_ = true;
    if (drew) {
        wnoutrefresh(stdscr);
        doupdate();
    }
}

void TerminalConsole::redrawAll() {
    clearok(curscr, TRUE);
    layOut();
    present();
}

bool TerminalConsole::waitForInput(double seconds, bool watchInput) {
    const double whole = std::floor(std::max(0.0, seconds));
    const timespec timeout{static_cast<time_t>(whole),
                           static_cast<long>((std::max(0.0, seconds) - whole) * 1e9)};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // Interrupted by a signal (a resize among them) counts as something to look at.
    return ppoll(&input, watchInput ? 1 : 0, &timeout, nullptr) != 0;
}

void TerminalConsole::readWaiting(double seconds) {
    bool look = inputMayBePending_ || waitForInput(seconds, true);
    const double now = elapsed();
    // curses learns of a resize only when asked; ask now and then even when
    // the terminal stays silent, in case the signal came between two waits.
    if (now - lastLooked_ >= kLookForResizeEvery) {
        look = true;
    }
    if (look) {
        lastLooked_ = now;
        readInput();
    }
}

void TerminalConsole::readInput() {
    wtimeout(stdscr, 0);
    while (true) {
        // Byte by byte, not wget_wch: curses' own UTF-8 reading lets one bad
        // byte swallow the bytes after it; the decoder drops it alone.
        const int value = wgetch(stdscr);
        if (value == ERR) {
            decoder_.idle();
            inputMayBePending_ = false;
            return;
        }
        if (value == KEY_RESIZE) {
            layOut();
            present();
        } else {
            decoder_.feed(TerminalKey{value >= KEY_MIN, static_cast<std::uint32_t>(value)});
        }
        if (decoder_.hasKey() && !decoder_.midSequence()) {
            // The rest stays in the terminal, or in curses, for later polls.
            inputMayBePending_ = true;
            return;
        }
    }
}

std::string TerminalConsole::pollKey() {
    present();
    if (!decoder_.hasKey()) {
        readWaiting(kPollWait);
    }
    return decoder_.takeKey();
}

void TerminalConsole::sleepUntil(double clockValue) {
    const double end = clockValue - clockAtStart_;  // on the elapsed scale
    while (true) {
        present();
        const double now = elapsed();
        if (now >= end) {
            return;
        }
        double wake = std::min(end, now + kLookForResizeEvery);
        if (blinkingCells_ > 0) {
            const double nextFlip = (std::floor(now / kBlinkHalfPeriod) + 1) * kBlinkHalfPeriod;
            wake = std::min(wake, nextFlip);
        }
        if (decoder_.pendingKeys() < kMostKeysAhead) {
            // Keys typed meanwhile are read ahead and kept for the polls.
            readWaiting(wake - now);
        } else {
            waitForInput(wake - now, false);
        }
    }
}

}  // namespace qr
