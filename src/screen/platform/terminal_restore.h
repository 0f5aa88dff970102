#pragma once
// Puts the terminal back the way the shell had it when the program is ended
// by a signal: interrupt, termination, hang-up, quit, and the fatal ones.

#include <termios.h>

#include <string>

namespace qr {

// Installs the handlers; shellModes are the terminal modes put back on stdin.
// Install before curses starts, so that curses keeps out of these signals.
// Each handler restores, then lets the signal take its ordinary course, so
// the exit status stays honest.
void installTerminalRestore(const termios& shellModes);
// The bytes a handler writes to stdout as they stand: show the cursor,
// normal attributes, leave the alternate screen. Known once curses knows the
// terminal.
void setTerminalResetBytes(const std::string& resetBytes);
// Puts back the handlers that were there before.
void removeTerminalRestore();

}  // namespace qr
