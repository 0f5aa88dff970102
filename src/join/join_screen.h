#pragma once
// The screen after the title that tells the players how to join the room
// with their phones: the address to type, the room's code, a QR code of
// the address, and the phones that joined. Any key goes on.

#include <string>

namespace qr {

struct Game;
class RoomLink;
struct QrGrid;

// Where the QR code goes: its top row and left column, the quiet zone
// included.
constexpr int kJoinQrTop = 4;
constexpr int kJoinQrColumn = 42;
// Light modules around the code, as scanners want.
constexpr int kJoinQrQuietModules = 2;

void showJoinScreen(Game& game, RoomLink& room);

// Draws the grid with half blocks, two modules a character cell, light
// modules as the screen's white blocks: the code is scanned as dark on
// light.
void drawQrGrid(Game& game, const QrGrid& grid, int top, int column);

}  // namespace qr
