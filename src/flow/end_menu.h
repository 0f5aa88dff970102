#pragma once

#include <string>

namespace qr {

struct Game;

// Returns the extended key pressed: a zero character and the scan code.
std::string showEndMenu(Game& game);
void runFarewell(Game& game);

}  // namespace qr
