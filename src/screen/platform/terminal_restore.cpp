#include "screen/platform/terminal_restore.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace qr {
namespace {

// Every signal whose default action ends the process (with or without a
// core file).
constexpr std::array<int, 19> kSignals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGSEGV, SIGUSR1,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGSYS};

// A signal handler can reach nothing but static storage, so what it needs is
// prepared here beforehand and only read while it runs.
struct Bytes {
    char text[512];
    std::size_t length;
};
// Written once, from any thread: the text first, then its length, released.
struct LateBytes {
    char text[512];
    std::atomic<std::size_t> length;
    std::atomic<bool> claimed;  // by the one writer
    std::atomic<bool> taken;    // said already, at a normal end
};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

struct RestoreData {
    Bytes reset;
    Bytes message;
    LateBytes late;
    termios shellModes;
    struct sigaction previous[kSignals.size()];
    bool handled[kSignals.size()];
    volatile sig_atomic_t installed;
};
RestoreData restoreData{};

void writeAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.length) {
        const ssize_t n = ::write(fd, bytes.text + done, bytes.length - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

// The added message, unless said already; safe inside a handler.
void writeLate(int fd, LateBytes& late) {
    const std::size_t length = late.length.load(std::memory_order_acquire);
    if (length == 0 || late.taken.exchange(true)) {
        return;
    }
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, late.text + done, length - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
}

void setBytes(Bytes& bytes, const std::string& text) {
    // Filled before the length is set, so a handler never reads half a string.
    const std::size_t length = std::min(text.size(), sizeof bytes.text);
    bytes.length = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(bytes.text, text.data(), length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    bytes.length = length;
}

void restoreAndReraise(int signalNumber) {
    if (restoreData.installed) {
        restoreData.installed = 0;
        // Only write() and tcsetattr(): both are safe inside a handler.
        writeAll(STDOUT_FILENO, restoreData.reset);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &restoreData.shellModes);
        writeAll(STDERR_FILENO, restoreData.message);
        writeLate(STDERR_FILENO, restoreData.late);
    }
    // SA_RESETHAND has put back the default action; raising again ends the
    // process by this signal once the handler returns.
    ::raise(signalNumber);
}

}  // namespace

void installTerminalRestore(const termios& shellModes) {
    restoreData.reset.length = 0;
    restoreData.message.length = 0;
    restoreData.shellModes = shellModes;
    struct sigaction action {};
    action.sa_handler = restoreAndReraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &restoreData.previous[i]);
        const bool ignored = (restoreData.previous[i].sa_flags & SA_SIGINFO) == 0 &&
                             restoreData.previous[i].sa_handler == SIG_IGN;
        restoreData.handled[i] = !ignored;
        if (!ignored) {
            ::sigaction(kSignals[i], &action, nullptr);
        }
    }
    restoreData.installed = 1;
}

void setTerminalResetBytes(const std::string& resetBytes) {
    setBytes(restoreData.reset, resetBytes);
}

void setMessageAfterRestore(const std::string& message) {
    setBytes(restoreData.message, message);
}

void addMessageAfterRestore(const std::string& message) {
    LateBytes& late = restoreData.late;
    if (message.empty() || late.claimed.exchange(true)) {
        return;
    }
    const std::size_t length = std::min(message.size(), sizeof late.text);
    std::memcpy(late.text, message.data(), length);
    late.length.store(length, std::memory_order_release);
}

std::string takeAddedMessage() {
    LateBytes& late = restoreData.late;
    const std::size_t length = late.length.load(std::memory_order_acquire);
    if (length == 0 || late.taken.exchange(true)) {
        return {};
    }
    return std::string(late.text, length);
}

void removeTerminalRestore() {
    if (!restoreData.installed) {
        return;
    }
    restoreData.installed = 0;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (restoreData.handled[i]) {
            ::sigaction(kSignals[i], &restoreData.previous[i], nullptr);
        }
    }
}

}  // namespace qr
