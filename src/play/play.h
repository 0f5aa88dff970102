#pragma once
// One whole game: the points table, the rounds and every turn.

#include <string_view>

namespace qr {

struct Game;

void playGame(Game& game);
void buildPointsTable(Game& game);
// The flag at the head of a loaded question: its first character as a digit,
// 0 when that is anything but a digit. Not 0 means graphic material is needed.
int questionFlag(std::string_view question);

}  // namespace qr
