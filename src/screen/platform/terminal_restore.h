#pragma once
// Puts the terminal back the way the shell had it when the program is ended
// by a signal: any signal whose default action ends the process.

#include <termios.h>

#include <string>

namespace qr {

// Installs the handlers; shellModes are the terminal modes put back on stdin.
// Install before curses starts, so that curses keeps out of these signals.
// Each handler restores, then lets the signal take its ordinary course, so
// the exit status stays honest. A signal ignored at this point (as nohup
// ignores SIGHUP) is left ignored.
void installTerminalRestore(const termios& shellModes);
// The bytes a handler writes to stdout as they stand: show the cursor,
// normal attributes, leave the alternate screen. Known once curses knows the
// terminal.
void setTerminalResetBytes(const std::string& resetBytes);
// A message a handler writes to stderr once the terminal is restored, for
// what the program would have said on leaving had it ended normally.
void setMessageAfterRestore(const std::string& message);
// A second message, said after that one: callable from any thread, and
// once (later calls are ignored). For what another thread learns while the
// game runs.
void addMessageAfterRestore(const std::string& message);
// The added message, once, for saying it at a normal end; "" when there is
// none or a handler said it already.
std::string takeAddedMessage();
// Puts back the handlers that were there before.
void removeTerminalRestore();

}  // namespace qr
