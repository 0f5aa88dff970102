#pragma once
// Texts between the UTF-8 an author writes and the code page 437 the game
// shows: the conversion to what the game shows (capitals, no accents), the
// rules for what can be shown and typed, told in plain words, and texts made
// safe to print in a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qr {

// One UTF-8 character at a position, read by the game's one decoder; length
// 0 when the byte there starts no character (a broken or overlong sequence,
// a surrogate), so that it is told or escaped on its own.
struct TextChar {
    char32_t code = 0;
    std::size_t length = 0;
};
TextChar characterAt(std::string_view text, std::size_t at);

// A text for a message: UTF-8 characters as they are; control characters and
// bytes that are not UTF-8 as escapes (\x07, \xE1), so a message never
// carries them raw.
std::string shownUtf8(std::string_view text);
// The same for a text in code page 437 (a stored record).
std::string shownCp437(std::string_view text);
// One byte as an escape: \xE1.
std::string escapedByte(std::uint8_t byte);

// The letter as the game shows it: capitals, accents and diaeresis dropped
// (á and Á to A, ü to U), ñ to Ñ and ç to Ç; anything else unchanged.
char32_t gameLetter(char32_t character);
// A UTF-8 text with gameLetter applied, for comparing names such as topics.
std::string gameLetters(std::string_view utf8);

// Takes the first line off text and returns it without its line end (LF or
// CR LF); the last line may have none.
std::string_view takeLine(std::string_view& text);

enum class TextKind {
    question,  // shown on the screen
    answer,    // stored for the players to type: A to Z, Ñ, 0 to 9 and blanks
    typed,     // what a player may type: anything the line editor takes
};

// What an author wrote, in code page 437 as the game shows it. Every
// character that cannot be shown (or, for an answer, typed) is told in
// problems, named by what ("question", "answer", ...).
std::string convertSourceText(std::string_view utf8, TextKind kind, const std::string& what,
                              std::vector<std::string>& problems);
// What keeps a code page 437 text from being played as it is: empty, too
// long, a blank at an end, a character that cannot be shown or typed; for a
// question, also what questionAreaProblem finds.
void checkGameText(std::string_view cp437Text, TextKind kind, const std::string& what,
                   std::size_t longest, std::vector<std::string>& problems);

// Why the game would not show this question whole in its question area,
// wrapped as a turn wraps it: a word longer than a row (the game skips it),
// or more rows than the area holds, as a message that names the question.
// Empty when it shows whole.
std::string questionAreaProblem(std::string_view cp437Question);

}  // namespace qr
