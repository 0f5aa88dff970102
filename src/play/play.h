#pragma once
// One whole game: the points table, the rounds and every turn.

namespace qr {

struct Game;

void playGame(Game& game);
void buildPointsTable(Game& game);

}  // namespace qr
