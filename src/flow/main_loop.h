#pragma once

namespace qr {

struct Game;

// The presentation once, then one game after another until F7 and the
// farewell; returns with the screen cleared in light grey on black.
void runGame(Game& game);

}  // namespace qr
