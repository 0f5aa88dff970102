#include "flow/main_loop.h"

#include <string>

#include "flow/end_menu.h"
#include "game/game.h"
#include "play/play.h"
#include "presentation/presentation.h"
#include "questions/loading.h"
#include "results/results.h"
#include "screen/console.h"
#include "setup/setup.h"
#include "sound/cues.h"

namespace qr {

namespace {

enum class AfterMenu { kResults, kMenu, kSetup, kEnd };

// What the menu's key leads to; the keys are compared in this order.
AfterMenu actOn(Game& game, const std::string& key) {
    if (key == extendedKey(kScanF1)) {
        return AfterMenu::kResults;
    }
    if (key == extendedKey(kScanF7)) {
        return AfterMenu::kEnd;
    }
    if (key == extendedKey(kScanF3)) {
        game.state.sameParticipants = 1;
        return AfterMenu::kSetup;
    }
    if (key == extendedKey(kScanF5)) {
        game.state.sameParticipants = 0;
        return AfterMenu::kSetup;
    }
    return AfterMenu::kMenu;
}

}  // namespace

void runGame(Game& game, const std::function<void(Game&)>& afterTitle) {
    // The start values were given when the game was made; the catalogue
    // and the presentation belong to start-up alone.
    runPresentation(game);
    if (afterTitle) {
        afterTitle(game);
    }
    for (;;) {
        runSetup(game);
        loadQuestions(game);
        playGame(game);
        endOfGameTune(game.sound);

        AfterMenu next = AfterMenu::kResults;
        while (next != AfterMenu::kSetup) {
            if (next == AfterMenu::kResults) {
                showResults(game);
            }
            next = actOn(game, showEndMenu(game));
            if (next == AfterMenu::kEnd) {
                runFarewell(game);
                game.console.setColours(kLightGrey, kBlack);
                game.console.clearScreen();
                return;
            }
        }
    }
}

}  // namespace qr
