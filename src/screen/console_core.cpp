#include "screen/console_core.h"

#include <algorithm>
#include <cmath>

namespace qr {

double ConsoleCore::clock() {
    return clock_.read(realSeconds());
}

void ConsoleCore::setHidden(bool hidden) {
    hidden_ = hidden;
    damage_.invalidate();
    if (hidden) {
        holdClock();  // the player cannot see the game: its time stands still
    } else {
        releaseClock();
    }
}

void ConsoleCore::holdClock() {
    // Read first, so a span left out before the hold is taken in.
    const double now = realSeconds();
    clock_.hold(now);
}

void ConsoleCore::releaseClock() {
    if (!hidden_) {
        const double now = realSeconds();
        clock_.release(now);
    }
}

void ConsoleCore::showCells(Renderer& renderer, int rows) {
    const bool turned = blink_.update(blinkSeconds());
    damage_.present(*this, rows, turned, blink_.shown(), renderer);
}

std::string ConsoleCore::pollKey() {
    // A look without waiting, which also lets in a platform event due.
    const bool readAhead = keys_.size() < kMostKeysAhead;
    const Woken woken = block(0, readAhead);
    if (woken == Woken::kByEvent ||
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

void ConsoleCore::sleepUntil(double clockValue) {
    waitUntil(clockValue, false);
}

void ConsoleCore::awaitKey(double clockValue) {
    waitUntil(clockValue, true);
}

void ConsoleCore::waitUntil(double clockValue, bool forKey) {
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
            const double real = blinkSeconds();
            seconds = std::min(seconds, BlinkPhase::nextTurn(real) - real);
        }
        const Woken woken = block(seconds, readAhead);
        if (woken == Woken::kByEvent || woken == Woken::kByInput) {
            readInput();
        }
    }
}

}  // namespace qr
