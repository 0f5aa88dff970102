#pragma once
// What the terminal named by TERM can do, read from terminfo once. Kept
// apart because terminfo's header defines macros named like everyday words.

#include <string>
#include <string_view>

namespace qr {

struct TerminalCapabilities;

// Throws std::runtime_error, with a message for the player, when the
// terminal cannot move its cursor (TERM=dumb, a printing terminal): the
// game would run unseen there.
void requireCursorAddressing(const TerminalCapabilities& capabilities);

// A terminfo string without its padding marks ("$<5>"), which only slow
// terminals on serial lines ever needed.
std::string withoutPadding(std::string_view text);

// Every capability the console uses, "" (or false, 0) where the terminal
// has none. The plain strings come without padding, ready to send; cup,
// setaf and setab keep their parameters for format().
struct TerminalCapabilities {
    std::string sgr0;  // every attribute off
    std::string bold;
    std::string rev;    // reverse video
    std::string clear;  // the whole screen blank, the cursor home
    std::string civis;  // the cursor hidden, and cnorm shown again
    std::string cnorm;
    std::string cup;    // move the cursor (row, column from 0)
    std::string setaf;  // foreground and background colour
    std::string setab;
    std::string smkx;  // the keypad's application mode on and off
    std::string rmkx;
    std::string smcup;  // the alternate screen on and off
    std::string rmcup;
    std::string smacs;  // the line-drawing set on and off, and its map
    std::string rmacs;
    std::string acsc;
    // The cheaper ways to move and change a row: cr, hpa, cuf(1), cub(1)
    // move the cursor; dch(1) delete characters, ech erases some; sc and rc
    // save and restore the cursor. hpa, cuf, cub, dch and ech keep their
    // parameter for format().
    std::string cr;
    std::string hpa;
    std::string cuf;
    std::string cuf1;
    std::string cub;
    std::string cub1;
    std::string dch;
    std::string dch1;
    std::string ech;
    std::string sc;
    std::string rc;
    bool bce = false;   // a clear fills with the background colour in use
    bool am = false;    // automatic margins
    bool xenl = false;  // the wrap after the last column waits for a character
    int colors = 0;

    // The terminal curses has loaded now: its reading of terminfo serves
    // the console too, which reads none of its own.
    static TerminalCapabilities current();
    // A parameterised capability filled in, without padding; "" for none.
    static std::string format(const std::string& capability, int a, int b = 0);
};

}  // namespace qr
