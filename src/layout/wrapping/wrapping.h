#pragma once
// The word-wrapping rule of showWrapped, apart from the screen: the game
// draws with it, and the bank tool measures questions with it, so that a
// question the tool passes is one the game shows whole.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qr {

// The column at which a wrapped text must stay left of: a text at column c
// wraps within 73 - c characters.
inline constexpr int kWrapLimitColumn = 73;

// Where a turn shows its question: from row 13, column 9, on the four rows
// the turn blanks before each question.
inline constexpr int kQuestionRows[] = {13, 15, 17, 19};
inline constexpr int kQuestionColumn = 9;
inline constexpr int kQuestionWidth = kWrapLimitColumn - kQuestionColumn;

// The piece of the text one visited row receives (length 0: nothing).
struct WrappedRow {
    std::size_t from = 0;
    std::size_t length = 0;
};

// The rows showWrapped visits for a text within this width, in order: the
// first at the row it is given, each next one two rows further down. A text
// shorter than the width is one row, shown whole; any other visits
// length / width + 3 rows, and what does not fit them is not shown. A word
// longer than a row leaves that row empty and loses its first character.
std::vector<WrappedRow> wrappedRows(std::string_view text, int width);

}  // namespace qr
