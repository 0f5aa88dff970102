#pragma once
// What the terminal named by TERM can do, asked before curses starts. Kept
// apart because terminfo's header defines macros named like everyday words.

namespace qr {

// Throws std::runtime_error, with a message for the player, when TERM names
// no known terminal or one that cannot move its cursor (TERM=dumb, a
// printing terminal), on which the game would run unseen. Writes nothing.
void requireCursorAddressing();

}  // namespace qr
