#include "screen/platform/terminal_console.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "i18n/messages.h"
#include "screen/charset/cp437.h"
#include "screen/platform/size_notice.h"
#include "screen/platform/terminal_capabilities.h"
#include "screen/platform/terminal_restore.h"
#include "screen/platform/unannounced_stops.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace qr {
namespace {

// How long Escape waits for the rest of a key sequence.
constexpr int kEscapeDelayMs = 25;
constexpr int kNeededRows = 24;
// Rewriting unchanged cells is cheaper than a move over a gap this short.
constexpr int kLongestGapRewritten = 4;

// PC colour number to curses colour number.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double localSecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(now.tv_nsec) * 1e-9;
}

// What the signal handlers share with the console. A handler can reach
// nothing but static storage, and touches only lock-free atomics here.
struct WakeSignals {
    // Ctrl-Z came; taken by the console's next wait or poll.
    std::atomic<bool> stopRequested{false};
    // The console stops the process itself and counts the time it takes.
    std::atomic<bool> ownStop{false};
    // What a continue after a stop nobody announced (SIGSTOP) leaves out.
    UnannouncedStops stops;
    // The process went on after a stop it did not make itself: whoever had
    // the terminal meanwhile (a shell's job messages) may have changed it.
    std::atomic<bool> continued{false};
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
    bool stopInstalled = false;
};
WakeSignals wakeSignals;
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

void noteStopRequest(int) {
    wakeSignals.stopRequested.store(true);
}

// After SIGSTOP the process learns only that it went on again: the time
// left out never gives the player time (see UnannouncedStops).
void noteContinue(int) {
    const int savedErrno = errno;
    if (!wakeSignals.ownStop.load()) {
        wakeSignals.stops.continued(monotonicNanoseconds());
        wakeSignals.continued.store(true);
    }
    errno = savedErrno;
}

// The locale's character set is the terminal's, as curses programs take it.
Codeset chooseLocale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    return codesetNamed(codeset == nullptr ? "" : codeset);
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

void writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // The terminal is gone: the game ends by its hangup signal, or
            // when its next wait finds the terminal hung up.
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

sigset_t wakeSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGTSTP);
    return set;
}

// A resize and Ctrl-Z are let in only while the console waits, so one can
// never come between deciding to wait and waiting. Ctrl-Z is the console's
// to take (set before curses starts, so curses leaves it alone), unless the
// shell had it ignored.
void takeWakeSignals(sigset_t& saved, sigset_t& waitMask) {
    const sigset_t wake = wakeSignalSet();
    pthread_sigmask(SIG_BLOCK, &wake, &saved);
    waitMask = saved;
    sigdelset(&waitMask, SIGWINCH);
    sigdelset(&waitMask, SIGTSTP);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = noteStopRequest;
    sigaction(SIGTSTP, nullptr, &wakeSignals.previousStop);
    wakeSignals.stopInstalled = wakeSignals.previousStop.sa_handler == SIG_DFL;
    if (wakeSignals.stopInstalled) {
        sigaction(SIGTSTP, &action, nullptr);
    }
    action.sa_handler = noteContinue;
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, &wakeSignals.previousContinue);
}

void giveBackWakeSignals(const sigset_t& saved) {
    sigaction(SIGCONT, &wakeSignals.previousContinue, nullptr);
    if (wakeSignals.stopInstalled) {
        sigaction(SIGTSTP, &wakeSignals.previousStop, nullptr);
    }
    // Whatever came meanwhile is let through now, as the program had it.
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// The sequences the writer needs, and how many colours they can show.
TerminalStrings terminalStrings(const TerminalCapabilities& caps, int& colourMode) {
    TerminalStrings strings;
    strings.normal = caps.sgr0;
    strings.bold = caps.bold;
    strings.reverse = caps.rev;
    strings.clear = caps.clear;
    strings.hideCursor = caps.civis;
    strings.showCursor = caps.cnorm;
    strings.move = caps.cup;
    strings.clearsInBackground = caps.bce;
    colourMode = 0;
    if (caps.colors >= 8 && !caps.setaf.empty() && !caps.setab.empty()) {
        colourMode = caps.colors >= 16 ? 16 : 8;
        strings.foreground = caps.setaf;
        strings.background = caps.setab;
    }
    return strings;
}

}  // namespace

struct TerminalConsole::Curses {
    SCREEN* screen = nullptr;
    WINDOW* input = nullptr;  // keys are read through it; it is never drawn
};

bool TerminalConsole::standardStreamsAreTerminals() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

TerminalConsole::TerminalConsole()
    : ConsoleCore(localSecondsSinceMidnight()),
      curses_(std::make_unique<Curses>()),
      decoder_(eraseByteOf(STDIN_FILENO)),
      startNanoseconds_(monotonicNanoseconds()) {
    if (!standardStreamsAreTerminals()) {
        throw std::runtime_error(tr("standard input and output must be a terminal"));
    }
    caps_ = requireCursorAddressing();
    wakeSignals.stops.running(startNanoseconds_);
    wakeSignals.stops.take();
    takeWakeSignals(savedMask_, waitMask_);

    termios shellModes{};
    tcgetattr(STDIN_FILENO, &shellModes);
    installTerminalRestore(shellModes);

    codeset_ = chooseLocale();
    const Codeset codeset = codeset_;
    decoder_ = KeyDecoder(eraseByteOf(STDIN_FILENO), codeset);
    curses_->screen = newterm(nullptr, stdout, stdin);
    if (curses_->screen == nullptr) {
        removeTerminalRestore();
        giveBackWakeSignals(savedMask_);
        throw std::runtime_error(tr("the terminal type is unknown (check TERM)"));
    }
    setResetBytes();
    startReadingKeys();

    const GlyphEncoder encoder(codeset, caps_.acsc, caps_.smacs, caps_.rmacs);
    writer_ = TerminalWriter(terminalStrings(caps_, colourMode_), encoder);
    if (!encoder.fullPicture()) {
        codesetNote_ =
            std::string("quizroom: ") +
            tr("this terminal's character set could not show all of the game; for the full "
               "picture, play in a UTF-8 locale such as LANG=es_ES.UTF-8") +
            "\n";
        setMessageAfterRestore({});
    }
    // With automatic margins a write to the last cell scrolls, unless the
    // terminal holds the wrap back until the next character.
    lastCellWritable_ = !caps_.am || caps_.xenl;

    refresh();  // curses takes the screen: the alternate screen, cleared
    writer_.forget();
    layOut();
}

void TerminalConsole::startReadingKeys() {
    cbreak();  // Ctrl-C stays the terminal's interrupt
    noecho();
    nonl();
    // Keys are read through a pad: curses never refreshes a pad on its own,
    // so it never draws over what this console has sent.
    curses_->input = newpad(1, 1);
    keypad(curses_->input, TRUE);
    meta(curses_->input, TRUE);
    wtimeout(curses_->input, 0);
    set_escdelay(kEscapeDelayMs);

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
}

TerminalConsole::~TerminalConsole() {
    writer_.reset();
    flush();
    endwin();
    removeTerminalRestore();
    delwin(curses_->input);
    delscreen(curses_->screen);
    giveBackWakeSignals(savedMask_);
    if (!messageAfterRestore_.empty()) {
        std::fputs(messageAfterRestore_.c_str(), stderr);
    }
}

void TerminalConsole::setMessageAfterRestore(std::string message) {
    messageAfterRestore_ = std::move(message) + codesetNote_;
    qr::setMessageAfterRestore(messageAfterRestore_);
}

// ---- Game time

double TerminalConsole::realSeconds() {
    const std::int64_t now = monotonicNanoseconds();
    // A stop within a hold is part of the hold already: the clock ignores it.
    const std::int64_t skip = wakeSignals.stops.take();
    gameClock().leaveOut(static_cast<double>(skip) * 1e-9);
    wakeSignals.stops.running(now);
    return static_cast<double>(now - startNanoseconds_) * 1e-9;
}

// ---- Layout and the notice

void TerminalConsole::layOut() {
    terminalRows_ = LINES;
    terminalColumns_ = COLS;
    tooSmall_ = LINES < kNeededRows || COLS < kScreenColumns;
    rowsShown_ = LINES >= kScreenRows ? kScreenRows : kNeededRows;
    originRow_ = std::max(0, (LINES - rowsShown_) / 2);
    originColumn_ = std::max(0, (COLS - kScreenColumns) / 2);
    setResetBytes();
    setHidden(tooSmall_);
    if (tooSmall_) {
        showNotice();
    }
}

void TerminalConsole::setResetBytes() {
    // Outside UTF-8 the line-drawing set may be on.
    std::string bytes = (codeset_ == Codeset::kUtf8 ? std::string() : caps_.rmacs) + caps_.sgr0 +
                        caps_.cnorm + caps_.rmkx;
    if (!caps_.rmcup.empty()) {
        bytes += caps_.rmcup;
    } else {
        // No alternate screen: the shell goes on below the picture, from the
        // bottom row's start, as after the farewell.
        bytes += TerminalCapabilities::format(caps_.cup, std::max(LINES, 1) - 1, 0);
    }
    setTerminalResetBytes(bytes);
}

void TerminalConsole::showNotice() {
    // Drawn like the game, through the writer and its encoder, on a screen
    // cleared from the top whatever the game's cursor was doing.
    const Pen pen = penFor(Cell{' ', kYellow, kBlack});
    writer_.clear(penFor(Cell{' ', kLightGrey, kBlack}));
    const std::vector<std::wstring> texts = tooSmallNotice(COLS, LINES);
    const int count = static_cast<int>(texts.size());
    const int top = std::max(0, (LINES - count) / 2);
    for (int i = 0; i < count && top + i < LINES; ++i) {
        const std::wstring& text = texts[static_cast<std::size_t>(i)];
        const int length = std::min(static_cast<int>(text.size()), COLS);
        const int left = std::max(0, (COLS - length) / 2);
        for (int k = 0; k < length; ++k) {
            const bool lastCell = top + i == LINES - 1 && left + k == COLS - 1;
            if (lastCell && !lastCellWritable_) {
                break;  // it would scroll this terminal
            }
            writer_.moveTo(top + i, left + k);
            writer_.put(static_cast<char32_t>(text[static_cast<std::size_t>(k)]), pen, COLS);
        }
    }
    writer_.showCursor(false);
    parkCursor();
    flush();
}

// ---- Drawing

Pen TerminalConsole::penFor(const Cell& cell) const {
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

char32_t TerminalConsole::glyphOf(const Cell& cell) const {
    // A blinking cell in its hidden half shows a blank in its background.
    if (cell.foreground >= kBlinking && !blinkShown()) {
        return U' ';
    }
    return cp437ToUnicode(cell.character);
}

void TerminalConsole::bridgeGap(int row, int terminalRow, int terminalColumn) {
    // Over a short gap of cells that stay as they are, writing them again
    // costs less than a move.
    const int at = writer_.cursorColumnOn(terminalRow);
    if (at < originColumn_ || at >= terminalColumn || terminalColumn - at > kLongestGapRewritten) {
        return;
    }
    int cost = 0;
    for (int c = at; c < terminalColumn; ++c) {
        const Cell& gap = damage().shown(row, c - originColumn_ + 1);
        const int one = writer_.costOfPut(glyphOf(gap), penFor(gap));
        if (one < 0) {
            return;  // a change of colours: the move is cheaper
        }
        cost += one;
    }
    if (cost < writer_.costOfMove(terminalRow, terminalColumn)) {
        for (int c = at; c < terminalColumn; ++c) {
            const Cell& gap = damage().shown(row, c - originColumn_ + 1);
            writer_.put(glyphOf(gap), penFor(gap), terminalColumns_);
        }
    }
}

void TerminalConsole::sendCell(int row, int column, const Cell& cell) {
    const int terminalRow = originRow_ + row - 1;
    const int terminalColumn = originColumn_ + column - 1;
    if (terminalRow == terminalRows_ - 1 && terminalColumn == terminalColumns_ - 1 &&
        !lastCellWritable_) {
        return;  // writing the last cell would scroll this terminal
    }
    bridgeGap(row, terminalRow, terminalColumn);
    writer_.moveTo(terminalRow, terminalColumn);
    writer_.put(glyphOf(cell), penFor(cell), terminalColumns_);
}

void TerminalConsole::clearAll() {
    const Cell blank{' ', kLightGrey, kBlack};
    writer_.clear(penFor(blank));
}

void TerminalConsole::drawCell(int row, int column, const Cell& cell, bool /*blinkShown*/,
                               bool afterClear) {
    // Blanks in black are there already after a clear that shows the
    // background; glyphOf knows the blink's phase.
    const bool looksBlank =
        glyphOf(cell) == U' ' && cell.background % 8 == kBlack && !penFor(cell).reverse;
    if (!(afterClear && looksBlank && writer_.clearShowsBackground())) {
        sendCell(row, column, cell);
    }
}

void TerminalConsole::parkCursor() {
    // A cursor that cannot be hidden waits in the corner, out of the picture.
    if (caps_.civis.empty()) {
        writer_.moveTo(terminalRows_ - 1, terminalColumns_ - 1);
    }
}

void TerminalConsole::present() {
    if (hidden()) {
        return;
    }
    // The model's cursor: after a write up to column 80 it stands at 81.
    const bool cursorShown = cursorVisible() && cursorRow() <= rowsShown_;
    if (!cursorShown) {
        writer_.showCursor(false);  // before drawing, so it is not seen moving
    }
    showCells(*this, rowsShown_);
    if (cursorShown) {
        writer_.moveTo(originRow_ + cursorRow() - 1,
                       originColumn_ + std::min(cursorColumn(), kScreenColumns) - 1);
        writer_.showCursor(true);
    } else {
        parkCursor();
    }
    flush();
}

void TerminalConsole::redrawAll() {
    layOut();
    present();
}

void TerminalConsole::flush() {
    writeAll(writer_.take());
}

// ---- Input, signals and waiting

TerminalConsole::Woken TerminalConsole::block(double seconds, bool watchInput) {
    timespec timeout{};
    timespec* limit = nullptr;
    if (std::isfinite(seconds)) {
        const double wait = std::max(0.0, seconds);
        const double whole = std::floor(wait);
        timeout.tv_sec = static_cast<time_t>(whole);
        // Rounded up, so the wait never ends just short of its moment.
        timeout.tv_nsec = static_cast<long>(std::ceil((wait - whole) * 1e9));
        if (timeout.tv_nsec >= 1'000'000'000) {
            timeout.tv_sec += 1;
            timeout.tv_nsec -= 1'000'000'000;
        }
        limit = &timeout;
    }
    // Not reading ahead, the terminal is still watched for its hangup,
    // which poll reports whatever was asked for.
    pollfd input{STDIN_FILENO, static_cast<short>(watchInput ? POLLIN : 0), 0};
    const std::int64_t start = monotonicNanoseconds();
    wakeSignals.stops.waiting(
        start, limit == nullptr ? UnannouncedStops::kNever
                                : start + timeout.tv_sec * 1'000'000'000LL + timeout.tv_nsec);
    // The wake signals are let in here alone, atomically with the wait.
    const int result = ppoll(&input, 1, limit, &waitMask_);
    wakeSignals.stops.running(monotonicNanoseconds());
    if (wakeSignals.stopRequested.exchange(false)) {
        suspend();
    }
    if (wakeSignals.continued.exchange(false)) {
        retake();
    }
    if (result < 0) {
        return Woken::kByEvent;
    }
    if (result == 0) {
        return Woken::kByTime;
    }
    // A hung-up terminal stays readable (read gives 0 or EIO at once) and
    // never comes back. Its hangup signal has ended the game by now, unless
    // that signal is ignored (nohup, trap '' HUP): then the game ends here
    // as the hangup would have ended it, instead of living on unseen.
    if ((input.revents & POLLIN) == 0 || (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        throw TerminalGone();
    }
    return Woken::kByInput;
}

void TerminalConsole::suspend() {
    if (!wakeSignals.stopInstalled) {
        return;
    }
    holdClock();
    wakeSignals.ownStop.store(true);
    writer_.reset();
    flush();
    endwin();
    // Stop as the terminal asked, by the signal's own default action.
    struct sigaction ours {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, &ours);
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigset_t before;
    pthread_sigmask(SIG_UNBLOCK, &stop, &before);  // the process stops here
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    wakeSignals.ownStop.store(false);
    // Curses takes the terminal back (its modes, the alternate screen).
    refresh();
    writer_.forget();
    damage().invalidate();
    releaseClock();
    if (tooSmall_) {
        showNotice();
    }
}

void TerminalConsole::retake() {
    // The modes curses set, the keypad's mode, and every cell drawn anew.
    reset_prog_mode();
    writer_.forget();
    writeAll(caps_.smkx);
    damage().invalidate();
    if (tooSmall_) {
        showNotice();
    }
}

void TerminalConsole::readInput() {
    setInputMayBePending(false);
    while (true) {
        // Byte by byte, not wget_wch: curses' own UTF-8 reading lets one bad
        // byte swallow the bytes after it; the decoder drops it alone.
        const int value = wgetch(curses_->input);
        if (value == ERR) {
            decoder_.idle();
            takeDecodedKeys();
            return;
        }
        if (value == KEY_RESIZE) {
            layOut();
            present();
        } else {
            decoder_.feed(TerminalKey{value >= KEY_MIN, static_cast<std::uint32_t>(value)});
            takeDecodedKeys();
        }
        if (keysAhead() > 0 && !decoder_.midSequence()) {
            // The rest stays in the terminal, or in curses, for later polls.
            setInputMayBePending(true);
            return;
        }
    }
}

void TerminalConsole::takeDecodedKeys() {
    while (decoder_.hasKey()) {
        queueKey(decoder_.takeKey());
    }
}

}  // namespace qr
