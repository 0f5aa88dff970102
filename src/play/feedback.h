#pragma once
// What a player sees and hears after an answer, with the points counted up.

#include <string>

#include "play/judging/evaluate.h"

namespace qr {

struct Game;

void giveFeedback(Game& game, Verdict verdict, const std::string& typed);
void awardPoints(Game& game, int limit);

}  // namespace qr
