#pragma once
// The furniture many screens share, and the pause that paces every animation.

#include "screen/catalogue.h"

namespace qr {

struct Game;

void drawDoubleFrame(Game& game);
void drawStandardScreen(Game& game);
void drawInputBox(Game& game);

enum class BoxLines { kSingle, kDouble };
// A box centred on the screen with its top edge on row top: innerRows rows
// of innerWidth blanks between its edges. Every row passes through the work
// line, in the colours in effect.
void drawCentredBox(Game& game, int top, int innerWidth, int innerRows, BoxLines lines);
// Draws the panel of game.state.currentPlayer; highlighted when the flag is 1.
void drawPanel(Game& game, int highlighted);
void typeMessage(Game& game, int row, Text text, int leaderChar);
void fillBlock(Game& game, int characterCode, int column, int top, int width, int bottom);
void showTitleRows(Game& game, int row);
void shortPause(Game& game);
// times pauses in a row.
void shortPauses(Game& game, int times);

constexpr double kShortPause = 0.15;

}  // namespace qr
