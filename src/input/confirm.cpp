#include "input/confirm.h"

#include "game/game.h"
#include "input/line_editor.h"
#include "screen/console.h"

namespace qr {

bool waitForYesNo(Game& game) {
    Console& console = game.console;
    console.showCursor(false);
    for (;;) {
        const std::string key = nextKey(console, kNoDeadline);
        if (key == "S" || key == "s") {
            return true;
        }
        if (key == "N" || key == "n") {
            return false;
        }
    }
}

bool askYesNo(Game& game) {
    // Keys typed while the question was being drawn must not answer it.
    flushKeyboard(game);
    return waitForYesNo(game);
}

}  // namespace qr
