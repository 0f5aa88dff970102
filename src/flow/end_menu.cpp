#include "flow/end_menu.h"

#include "game/game.h"
#include "input/confirm.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "screen/console.h"
#include "sound/sound_device.h"

namespace qr {

namespace {

constexpr int kRefusals = 10;

void refuseNo(Game& game) {
    for (int row = 21; row <= 23; ++row) {
        blankField(game, row, 28, 22);
    }
    for (int i = 0; i < kRefusals; ++i) {
        game.sound.beep();
        game.console.setColours(kRed);
        showCentred(game, 22, Text::kNotAcceptable);
        shortPauses(game, 2);
        blankField(game, 22, 25, 30);
    }
    drawInputBox(game);
}

}  // namespace

std::string showEndMenu(Game& game) {
    Console& console = game.console;
    drawStandardScreen(game);
    flushKeyboard(game);
    console.setColours(kYellow);
    showWrapped(game, 8, 28, Text::kResultsChoice);
    console.setColours(kRed);
    showCentred(game, 12, Text::kAnotherGame);
    console.setColours(kCyan);
    showWrapped(game, 14, 28, Text::kSameChoice);
    showWrapped(game, 16, 28, Text::kOthersChoice);
    console.setColours(kGreen);
    showWrapped(game, 19, 28, Text::kEndChoice);
    // Only an extended key (two characters) chooses; letters, digits, Enter
    // and Escape are single characters and pass unnoticed.
    for (;;) {
        std::string key = nextKey(console, kNoDeadline);
        if (isExtendedKey(key)) {
            return key;
        }
    }
}

void runFarewell(Game& game) {
    Console& console = game.console;
    drawStandardScreen(game);
    drawInputBox(game);
    console.setColours(kCyan);
    showCentred(game, 7, Text::kNoEnd);
    console.setColours(kRed);
    showCentred(game, 9, Text::kOtherVersions);
    showCentred(game, 11, Text::kAreWaiting);
    flushKeyboard(game);
    console.setColours(kGreen);
    showCentred(game, 17, Text::kOneMoreQuestion);
    console.setColours(kLightGrey);
    showCentred(game, 19, Text::kDidYouEnjoyIt);

    // No flush when the question is asked again: a key typed during the
    // refusal answers it at once.
    while (!waitForYesNo(game)) {
        refuseNo(game);
    }

    for (int row : {17, 19, 23}) {
        blankField(game, row, 9, 63);
    }
    for (int row : {21, 22, 23}) {
        blankField(game, row, 30, 30);
    }
    console.setColours(kMagenta);
    showWrapped(game, 19, 9, Text::kThankYou);
    console.setColours(kLightBlue);
    showWrapped(game, 21, 55, Text::kProductName);
    console.setColours(kLightGrey);
    console.showCursor(false);
    flushKeyboard(game);
    waitForKey(game);
}

}  // namespace qr
