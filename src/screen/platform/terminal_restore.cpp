#include "screen/platform/terminal_restore.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace qr {
namespace {

constexpr std::array<int, 9> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                         SIGFPE, SIGILL,  SIGBUS, SIGABRT};

// A signal handler can reach nothing but static storage, so what it needs is
// prepared here beforehand and only read while it runs.
struct RestoreData {
    char reset[512];
    std::size_t resetLength;
    termios shellModes;
    struct sigaction previous[kSignals.size()];
    volatile sig_atomic_t installed;
};
RestoreData restoreData{};

void restoreAndReraise(int signalNumber) {
    if (restoreData.installed) {
        restoreData.installed = 0;
        // Only write() and tcsetattr(): both are safe inside a handler.
        std::size_t done = 0;
        while (done < restoreData.resetLength) {
            const ssize_t n =
                ::write(STDOUT_FILENO, restoreData.reset + done, restoreData.resetLength - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::tcsetattr(STDIN_FILENO, TCSANOW, &restoreData.shellModes);
    }
    // SA_RESETHAND has put back the default action; raising again ends the
    // process by this signal once the handler returns.
    ::raise(signalNumber);
}

}  // namespace

void installTerminalRestore(const termios& shellModes) {
    restoreData.resetLength = 0;
    restoreData.shellModes = shellModes;
    struct sigaction action {};
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &restoreData.previous[i]);
    }
    restoreData.installed = 1;
}

void setTerminalResetBytes(const std::string& resetBytes) {
    // Filled before the length is set, so a handler never reads half a string.
    const std::size_t length = std::min(resetBytes.size(), sizeof restoreData.reset);
    restoreData.resetLength = 0;
    std::memcpy(restoreData.reset, resetBytes.data(), length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restoreData.resetLength = length;
}

void removeTerminalRestore() {
    if (!restoreData.installed) {
        return;
    }
    restoreData.installed = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &restoreData.previous[i], nullptr);
    }
}

}  // namespace qr
