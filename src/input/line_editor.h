#pragma once
// The one line editor for everything the players type, with its optional
// countdown, and the flush that throws away keys typed ahead.

#include <string>

namespace qr {

struct Game;

struct LineRequest {
    int row = 1;
    int column = 1;
    int maxLength = 1;
    bool timed = false;
    float timeLimit = 0;
    bool refuseEmpty = false;
};

struct LineResult {
    std::string text;
    bool timedOut = false;
};

// Exactly ten polls without waiting, whatever they return.
void flushKeyboard(Game& game);
// Polls until any key comes (an extended one too) and throws it away.
void waitForKey(Game& game);
LineResult editLine(Game& game, const LineRequest& request);

}  // namespace qr
