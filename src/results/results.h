#pragma once
// The ranked results table with its effectiveness bars.

namespace qr {

struct Game;

void showResults(Game& game);
void drawResultBox(Game& game, int top);

}  // namespace qr
