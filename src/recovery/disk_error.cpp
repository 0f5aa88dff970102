#include "recovery/disk_error.h"

#include "game/game.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "play/game_screen.h"
#include "screen/catalogue.h"
#include "screen/console.h"

namespace qr {

void reportDiskError(Game& game) {
    Console& console = game.console;
    drawDoubleFrame(game);
    console.setColours(kBlack, kLightGrey);
    showCentredText(game, 10, "ERROR EN LA DISKETERA");
    showCentredText(game, 12, "CUANDO ESTE SOLUCIONADO PULSE RETURN");
    console.setColours(kLightGrey, kBlack);
    console.showCursor(false);
    // Any key will do, and one typed before the screen appeared counts too.
    waitForKey(game);
    drawGameScreen(game);
}

}  // namespace qr
