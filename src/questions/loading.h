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
// The flag at the head of a loaded question: its first character as a digit,
// 0 when that is anything but a digit. Not 0 means graphic material is needed.
int questionFlag(std::string_view question);

}  // namespace qr
