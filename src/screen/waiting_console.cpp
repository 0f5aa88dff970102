#include "screen/waiting_console.h"

#include <algorithm>
#include <cmath>

namespace qr {

double WaitingConsole::clock() {
    return clock_.read(realSeconds());
}

void WaitingConsole::setHidden(bool hidden) {
    hidden_ = hidden;
    damage_.invalidate();
    if (hidden) {
        holdClock();  // the player cannot see the game: its time stands still
    } else {
        releaseClock();
    }
}

void WaitingConsole::holdClock() {
    // Read first, so a span left out before the hold is taken in.
    const double now = realSeconds();
    clock_.hold(now);
}

void WaitingConsole::releaseClock() {
    if (!hidden_) {
        const double now = realSeconds();
        clock_.release(now);
    }
}

void WaitingConsole::showCells(Renderer& renderer, int rows) {
    const bool turned = blink_.update(realSeconds());
    damage_.present(*this, rows, turned, blink_.shown(), renderer);
}

std::string WaitingConsole::pollKey() {
    // A look without waiting, which also lets in a platform event due.
    const bool readAhead = keys_.size() < kMostKeysAhead;
    const Woken woken = block(0, readAhead);
    if (woken == Woken::kBySignal ||
        (readAhead && (woken == Woken::kByInput || inputMayBePending_))) {
        readInput();
    }
    present();
    if (hidden_ || keys_.empty()) {
        return {};  // hidden: the player cannot see the game, keys wait
    }
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void WaitingConsole::sleepUntil(double clockValue) {
    waitUntil(clockValue, false);
}

void WaitingConsole::awaitKey(double clockValue) {
    waitUntil(clockValue, true);
}

void WaitingConsole::waitUntil(double clockValue, bool forKey) {
    while (true) {
        present();
        const bool shown = !hidden_;
        if (forKey && shown && !keys_.empty()) {
            return;
        }
        const double now = clock();
        if (shown && now >= clockValue) {
            return;
        }
        // Keys typed meanwhile are read ahead and kept for the polls.
        const bool readAhead = keys_.size() < kMostKeysAhead;
        if (inputMayBePending_ && readAhead) {
            readInput();
            continue;
        }
        // The game's time stands still while it is hidden: only an event of
        // the platform (or a key to keep) can end that wait.
        double seconds = shown ? clockValue - now : kNoDeadline;
        if (shown && damage_.blinkingCells() > 0) {
            const double real = realSeconds();
            seconds = std::min(seconds, BlinkPhase::nextTurn(real) - real);
        }
        const Woken woken = block(seconds, readAhead);
        if (woken == Woken::kBySignal || woken == Woken::kByInput) {
            readInput();
        }
    }
}

}  // namespace qr
