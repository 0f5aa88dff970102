#pragma once
// Putting catalogue texts on the screen: centred, word-wrapped, or blanked.
// All three write in the colours in effect and leave the cursor's
// visibility alone.

#include <string>
#include <string_view>

#include "screen/catalogue.h"

namespace qr {

struct Game;

// The one rounding rule for centring columns: halves go up.
int roundHalfUp(double value);
// The column at which showCentred starts a text of this length.
int centringColumn(int length);

void showCentred(Game& game, int row, Text text);
// Puts a text of the caller's into the work line and centres it on the row.
void showCentredText(Game& game, int row, std::string text);
void showWrapped(Game& game, int row, int column, Text text);
void blankField(Game& game, int row, int column, int width);

}  // namespace qr
