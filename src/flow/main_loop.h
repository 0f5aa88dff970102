#pragma once

#include <functional>

namespace qr {

struct Game;

// The presentation once, then one game after another until F7 and the
// farewell; returns with the screen cleared in light grey on black.
// afterTitle, when given, runs once between the title and the first setup
// (the room's join screen).
void runGame(Game& game, const std::function<void(Game&)>& afterTitle = {});

}  // namespace qr
