#pragma once
// Places on the screen that more than one screen or operation uses.

namespace qr {

// The game screen's countdown cell: a turn shows the time allowed there and
// the line editor the seconds left.
inline constexpr int kCountdownRow = 10;
inline constexpr int kCountdownColumn = 55;

// The fields inside the game screen's two boxes: the player's name and the
// question's value in the upper one; the typed answer and the messages about
// it in the lower one.
inline constexpr int kNameFieldRow = 7;
inline constexpr int kAnswerFieldRow = 21;
inline constexpr int kFieldColumn = 30;
inline constexpr int kFieldLength = 20;  // the longest answer, and a typed message's run
// A field is blanked one column wider, for the cursor after a full answer.
inline constexpr int kFieldBlankWidth = kFieldLength + 1;

// The box that drawInputBox centres on rows 21 to 23, and its entry row.
inline constexpr int kInputBoxTop = 21;
inline constexpr int kInputBoxRow = kInputBoxTop + 1;

}  // namespace qr
