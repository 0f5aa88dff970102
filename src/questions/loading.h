#pragma once
// Loading one game's questions from the bank, in a random order that repeats
// no question before the bank is reshuffled.

namespace qr {

struct Game;

void loadQuestions(Game& game);
void reshuffleBank(Game& game);
void showLoadingScreen(Game& game);

}  // namespace qr
