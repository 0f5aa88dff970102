#pragma once
// Loading one game's questions from the bank, in a random order that repeats
// no question before the bank is reshuffled.

#include <string>
#include <string_view>

namespace qr {

struct Game;

void loadQuestions(Game& game);
void reshuffleBank(Game& game);
void showLoadingScreen(Game& game);
// Capitals for a to z, "Ñ" for "@", trailing blanks cut (a text of blanks
// keeps one).
std::string normalizeText(std::string_view text);

}  // namespace qr
