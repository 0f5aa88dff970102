#include "screen/platform/wake_signals.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace qr {
namespace {

// What the signal handlers share with the console. A handler can reach
// nothing but static storage, and touches only lock-free atomics here.
struct WakeSignals {
    // Ctrl-Z came; taken by the console's next wait or poll.
    std::atomic<bool> stopRequested{false};
    // The console stops the process itself and counts the time it takes.
    std::atomic<bool> ownStop{false};
    // What a continue after a stop nobody announced (SIGSTOP) leaves out.
    UnannouncedStops stops;
    // The process went on after a stop it did not make itself.
    std::atomic<bool> continued{false};
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
    bool stopInstalled = false;
};
WakeSignals wakeSignals;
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

sigset_t wakeSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGWINCH);
    sigaddset(&set, SIGTSTP);
    return set;
}

}  // namespace

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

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
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

bool takeStopRequest() {
    return wakeSignals.stopRequested.exchange(false);
}

bool takeContinued() {
    return wakeSignals.continued.exchange(false);
}

bool stopsAreTaken() {
    return wakeSignals.stopInstalled;
}

void stopAsAsked() {
    wakeSignals.ownStop.store(true);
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
}

UnannouncedStops& unannouncedStops() {
    return wakeSignals.stops;
}

}  // namespace qr
