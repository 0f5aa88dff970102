#pragma once
// The disk error screen: tells the player, waits for a key, then shows the
// game screen so the failed step can be tried again.

namespace qr {

struct Game;

void reportDiskError(Game& game);

}  // namespace qr
