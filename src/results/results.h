#pragma once
// The ranked results table with its effectiveness bars.

namespace qr {

struct Game;

void showResults(Game& game);
void drawResultBox(Game& game, int top);

// The whole percentage of the possible points won, an exact half going up;
// 0 when no points were possible.
int effectivenessOf(int score, int possiblePoints);

}  // namespace qr
