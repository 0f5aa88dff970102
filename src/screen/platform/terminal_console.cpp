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
#include "screen/platform/wake_signals.h"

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

double localSecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(now.tv_nsec) * 1e-9;
}

// The locale's character set is the terminal's, as curses programs take it.
Codeset chooseLocale() {
    std::setlocale(LC_CTYPE, "");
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
    strings.carriageReturn = caps.cr;
    strings.column = caps.hpa;
    strings.right = caps.cuf;
    strings.right1 = caps.cuf1;
    strings.left = caps.cub;
    strings.left1 = caps.cub1;
    strings.deleteChars = caps.dch;
    strings.deleteChar1 = caps.dch1;
    strings.eraseChars = caps.ech;
    strings.saveCursor = caps.sc;
    strings.restoreCursor = caps.rc;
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
    unannouncedStops().running(startNanoseconds_);
    unannouncedStops().take();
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
    caps_ = TerminalCapabilities::current();
    try {
        requireCursorAddressing(caps_);
    } catch (const std::runtime_error&) {
        endwin();
        delscreen(curses_->screen);
        removeTerminalRestore();
        giveBackWakeSignals(savedMask_);
        throw;
    }
    setResetBytes();
    startReadingKeys();

    const GlyphEncoder encoder(codeset, caps_.acsc, caps_.smacs, caps_.rmacs);
    int colourMode = 0;
    TerminalWriter writer(terminalStrings(caps_, colourMode), encoder);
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
    renderer_ = TerminalRenderer(std::move(writer), colourMode, !caps_.am || caps_.xenl,
                                 !caps_.civis.empty());

    refresh();  // curses takes the screen: the alternate screen, cleared
    renderer_.writer().forget();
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
}

void TerminalConsole::defineRawKeys() {
    // Teach curses the raw variants its terminal description lacks; those
    // it names under codes of its own are mapped to our keys instead. Some
    // 360 of them cost a third of the start, so they wait for the first key
    // to be read, and the first screen does not wait for them: keys typed
    // meanwhile wait in the terminal.
    rawKeysDefined_ = true;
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
    renderer_.writer().reset();
    flush();
    endwin();
    removeTerminalRestore();
    delwin(curses_->input);
    delscreen(curses_->screen);
    giveBackWakeSignals(savedMask_);
    if (!messageAfterRestore_.empty()) {
        std::fputs(messageAfterRestore_.c_str(), stderr);
    }
    sayAddedMessage();
}

void TerminalConsole::addMessageAfterRestore(const std::string& message) {
    qr::addMessageAfterRestore(message);
}

void TerminalConsole::sayAddedMessage() {
    const std::string added = takeAddedMessage();
    if (!added.empty()) {
        std::fputs(added.c_str(), stderr);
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
    const std::int64_t skip = unannouncedStops().take();
    gameClock().leaveOut(static_cast<double>(skip) * 1e-9);
    unannouncedStops().running(now);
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
    renderer_.place(terminalRows_, terminalColumns_, originRow_, originColumn_);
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
    renderer_.showNotice(tooSmallNotice(COLS, LINES));
    flush();
}

// ---- Drawing

void TerminalConsole::present() {
    if (hidden()) {
        return;
    }
    // The model's cursor: after a write up to column 80 it stands at 81.
    TerminalWriter& writer = renderer_.writer();
    const bool cursorShown = cursorVisible() && cursorRow() <= rowsShown_;
    const int row = originRow_ + cursorRow() - 1;
    const int column = originColumn_ + std::min(cursorColumn(), kScreenColumns) - 1;
    const bool cursorInPlace = cursorShown && writer.costOfMove(row, column) == 0;
    if (!cursorShown) {
        writer.showCursor(false);  // before drawing, so it is not seen moving
    } else if (cursorInPlace) {
        // Drawing elsewhere (a countdown beside the typed answer) may then
        // bring the cursor back by restoring it.
        writer.keepCursor();
    }
    renderer_.beginPresent(screen(), damage(), blinkShown());
    showCells(renderer_, rowsShown_);
    if (cursorShown) {
        if (cursorInPlace) {
            writer.returnCursor();
        }
        writer.moveTo(row, column);
        writer.showCursor(true);
    } else {
        renderer_.parkCursor();
    }
    flush();
}

void TerminalConsole::redrawAll() {
    layOut();
    present();
}

void TerminalConsole::flush() {
    writeAll(renderer_.writer().take());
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
    unannouncedStops().waiting(
        start, limit == nullptr ? UnannouncedStops::kNever
                                : start + timeout.tv_sec * 1'000'000'000LL + timeout.tv_nsec);
    // The wake signals are let in here alone, atomically with the wait.
    const int result = ppoll(&input, 1, limit, &waitMask_);
    unannouncedStops().running(monotonicNanoseconds());
    if (takeStopRequest()) {
        suspend();
    }
    if (takeContinued()) {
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
    if (!stopsAreTaken()) {
        return;
    }
    holdClock();
    renderer_.writer().reset();
    flush();
    endwin();
    stopAsAsked();
    // Curses takes the terminal back (its modes, the alternate screen).
    refresh();
    renderer_.writer().forget();
    damage().invalidate();
    releaseClock();
    if (tooSmall_) {
        showNotice();
    }
}

void TerminalConsole::retake() {
    // The modes curses set, the keypad's mode, and every cell drawn anew.
    reset_prog_mode();
    renderer_.writer().forget();
    writeAll(caps_.smkx);
    damage().invalidate();
    if (tooSmall_) {
        showNotice();
    }
}

void TerminalConsole::readInput() {
    if (!rawKeysDefined_) {
        defineRawKeys();
    }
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
