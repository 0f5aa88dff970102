#pragma once
// The setup dialog before each game: participants, time limit, questions
// per player and the confirmed summary.

namespace qr {

struct Game;

void runSetup(Game& game);
void enterParticipants(Game& game);
// True when the summary was confirmed; false sends setup back to the participants.
bool enterTimeAndQuestions(Game& game);

}  // namespace qr
