#pragma once
// The disk error screen: tells the player, waits for a key, then shows the
// game screen so the failed step can be tried again.

namespace qr {

struct Game;

void reportDiskError(Game& game);

// Runs one guarded step of reading the question files until it succeeds. The
// step gives an empty result (an empty optional, a null pointer) when
// anything in it failed, having closed whatever it opened; each failure shows
// the disk error screen and, after the player's key, the step runs again.
// There is no limit and no other way out: the player fixes the disk.
template <class Step>
auto retryUntilDone(Game& game, Step&& step) {
    for (;;) {
        auto result = step();
        if (result) {
            return result;
        }
        reportDiskError(game);
    }
}

}  // namespace qr
