#pragma once

namespace qr {

struct Game;

// The fixed layout of play: frame, separators, boxes and the players' panels.
void drawGameScreen(Game& game);

}  // namespace qr
