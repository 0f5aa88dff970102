#pragma once
// The console on a real terminal: curses reads the keys and knows the
// terminal, and the screen model reaches the terminal only when the game
// polls or waits, and then only the cells that changed. Waiting blocks the
// process until a key, the caller's deadline, a resize or a blinking cell's
// turn; nothing looks at the terminal in between. The clock, the blink, the
// damage tracking and the waits are the platform-neutral core's
// (ConsoleCore); this is its terminal face.

#include <signal.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

#include "screen/console.h"
#include "screen/console_core.h"
#include "screen/platform/key_decoder.h"
#include "screen/platform/terminal_capabilities.h"
#include "screen/platform/terminal_renderer.h"

namespace qr {

// Thrown out of the console's waits and polls once its terminal is gone for
// good (hung up, or its other end closed) and the hangup signal has not
// ended the program: nobody can see or play the game any more.
class TerminalGone : public std::runtime_error {
  public:
    TerminalGone() : std::runtime_error("the terminal is gone") {}
};

class TerminalConsole : public ConsoleCore {
  public:
    // Starts curses on stdin and stdout, which must be a terminal; throws
    // std::runtime_error otherwise. One at a time per process. A resize and
    // Ctrl-Z reach the game while the console waits or polls, and only then:
    // other threads of the process must keep SIGWINCH and SIGTSTP blocked.
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // True when both stdin and stdout are terminals.
    static bool standardStreamsAreTerminals();

    // A message for stderr once the terminal is the shell's again: when this
    // console ends, or when a signal ends the program. Given once, said once.
    void setMessageAfterRestore(std::string message);
    // A message said after that one, from any thread, once, whether or not
    // a console is running: by the console's end or a signal's handler, or,
    // when no console is left to say it, by sayAddedMessage().
    static void addMessageAfterRestore(const std::string& message);
    // Says on stderr the added message that no console or handler said.
    static void sayAddedMessage();

    // Shows the model now (what a poll does first).
    void present() override;
    // Repaints every cell, as after a resize.
    void redrawAll();

  private:
    // Blocks until the terminal has input (when watched), a signal comes or
    // the seconds have passed.
    Woken block(double seconds, bool watchInput) override;
    // Reads what curses has until a key is complete or nothing is left.
    void readInput() override;
    // Moves the keys the decoder finished to the console's queue.
    void takeDecodedKeys();
    // The monotonic clock since start; takes in a stop nobody announced.
    double realSeconds() override;
    // Takes Ctrl-Z: hands the terminal back, stops, and takes it again.
    void suspend();
    // Takes the terminal back after a stop made by someone else (SIGSTOP).
    void retake();

    void startReadingKeys();
    // Teaches curses the raw sequences, once, before the first key is read.
    void defineRawKeys();
    // What a signal's handler sends before the shell has the terminal again.
    void setResetBytes();
    void layOut();
    void showNotice();
    void flush();

    struct Curses;  // curses' screen, and the pad keys are read through
    std::unique_ptr<Curses> curses_;
    std::string messageAfterRestore_;
    // Said after a game outside UTF-8: how to see it whole.
    std::string codesetNote_;
    KeyDecoder decoder_;
    TerminalCapabilities caps_;
    Codeset codeset_ = Codeset::kUtf8;  // the locale's, the terminal's
    TerminalRenderer renderer_;         // and the writer it draws through
    std::int64_t startNanoseconds_ = 0;
    sigset_t waitMask_{};
    sigset_t savedMask_{};

    int rowsShown_ = 24;  // 24, or 25 when the terminal has room for row 25
    int originRow_ = 0;
    int originColumn_ = 0;
    int terminalRows_ = 0;
    int terminalColumns_ = 0;
    bool tooSmall_ = false;
    bool rawKeysDefined_ = false;
};

}  // namespace qr
