#pragma once
// The opening: the presenting company's name scrolling up to a tune, then the
// title screen with its staircases, the title box and the rights ticker.

namespace qr {

struct Game;

void runPresentation(Game& game);

}  // namespace qr
