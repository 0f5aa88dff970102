#pragma once
// Yes-or-no questions, answered with S or N in either case.

namespace qr {

struct Game;

// Flushes, hides the cursor and waits for S, s, N or n: true for yes.
bool askYesNo(Game& game);
// The same key rule without the flush (the farewell flushes once only).
bool waitForYesNo(Game& game);

}  // namespace qr
