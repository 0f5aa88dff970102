#pragma once
// The notice shown while the terminal is smaller than the game's screen.

#include <string>
#include <vector>

namespace qr {

// The notice folded at blanks into lines of at most `columns` characters,
// for a window of that many columns and rows: the request to enlarge the
// window, then the current size, whose "W X H" (like the "80 X 24" of the
// request) is never split. When the lines outnumber the rows, the size is
// kept and the request cut short, so the size always shows.
std::vector<std::wstring> tooSmallNotice(int columns, int rows);

}  // namespace qr
