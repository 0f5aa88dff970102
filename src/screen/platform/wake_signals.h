#pragma once
// The two signals that wake the console's waits, a resize (SIGWINCH) and
// Ctrl-Z (SIGTSTP), and the continue after any stop (SIGCONT). They are let
// in only while the console waits, so one can never come between deciding
// to wait and waiting. The handlers only note what came; the console acts
// on it once the wait is over.

#include <signal.h>

#include <cstdint>

#include "screen/platform/unannounced_stops.h"

namespace qr {

// The monotonic clock in nanoseconds.
std::int64_t monotonicNanoseconds();

// Blocks the wake signals, saving the mask the program had, and gives the
// mask that lets them in for a wait. Ctrl-Z becomes the console's to take
// (set before curses starts, so curses leaves it alone), unless the shell
// had it ignored. One console at a time.
void takeWakeSignals(sigset_t& saved, sigset_t& waitMask);
// The handlers that were there before, and the program's own mask, under
// which whatever came meanwhile is let through.
void giveBackWakeSignals(const sigset_t& saved);

// True once after Ctrl-Z came.
bool takeStopRequest();
// True once after the process went on after a stop it did not make itself:
// whoever had the terminal meanwhile (a shell's job messages) may have
// changed it.
bool takeContinued();
// The console took Ctrl-Z, so it is the one to stop the process.
bool stopsAreTaken();
// Stops the process as Ctrl-Z asks, by the signal's own default action, and
// returns once it goes on; that stop is not counted as one nobody announced.
void stopAsAsked();
// What stops nobody announced (SIGSTOP) leave out of the game's time.
UnannouncedStops& unannouncedStops();

}  // namespace qr
