#include "join/join_screen.h"

#include <optional>
#include <string>

#include "game/game.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "room/qr_grid.h"
#include "room/room_link.h"
#include "screen/charset/cp437.h"
#include "screen/console.h"

namespace qr {

namespace {

constexpr int kTextColumn = 9;
constexpr int kAddressRow = 9;
// Past this the address does not fit beside the code: it goes below.
constexpr int kWidestBesideCode = 32;
constexpr int kLongAddressRow = 21;
constexpr int kPhonesRow = 15;
constexpr int kGoOnRow = 22;

void writeAt(Console& console, int row, int column, const std::string& text) {
    console.moveCursor(row, column, false);
    console.write(text);
}

void drawPhones(Game& game, int phones) {
    game.console.setColours(kLightGreen, kBlack);
    // Trailing blanks wipe a longer count shown before.
    writeAt(game.console, kPhonesRow, kTextColumn,
            "TELEFONOS EN LA SALA: " + std::to_string(phones) + "  ");
}

}  // namespace

void drawQrGrid(Game& game, const QrGrid& grid, int top, int column) {
    static const auto kUpper = static_cast<char>(unicodeToCp437(U'\u2580'));
    static const auto kLower = static_cast<char>(unicodeToCp437(U'\u2584'));
    static const auto kFull = static_cast<char>(unicodeToCp437(U'\u2588'));
    const int q = kJoinQrQuietModules;
    const int modules = grid.size + 2 * q;
    auto light = [&](int r, int c) {
        if (r >= modules) {
            return false;  // below the code: the screen's own black
        }
        return !grid.at(r - q, c - q);
    };
    game.console.setColours(kWhite, kBlack);
    for (int r = 0; r < modules; r += 2) {
        std::string line;
        for (int c = 0; c < modules; ++c) {
            const bool up = light(r, c);
            const bool down = light(r + 1, c);
            line += up && down ? kFull : up ? kUpper : down ? kLower : ' ';
        }
        writeAt(game.console, top + r / 2, column, line);
    }
}

void showJoinScreen(Game& game, RoomLink& room) {
    Console& console = game.console;
    room.setJoinScreenShown(true);
    drawDoubleFrame(game);
    console.setColours(kLightCyan, kBlack);
    writeAt(console, 4, kTextColumn, "JUEGUE CON SU TELEFONO");
    console.setColours(kLightGrey, kBlack);
    writeAt(console, 7, kTextColumn, "ABRA EN EL NAVEGADOR:");
    const std::string address = room.address();
    console.setColours(kYellow, kBlack);
    if (static_cast<int>(address.size()) <= kWidestBesideCode) {
        writeAt(console, kAddressRow, kTextColumn, address);
    } else {
        showCentredText(game, kLongAddressRow, address.substr(0, 64));
    }
    writeAt(console, 12, kTextColumn, "CODIGO: " + room.code());
    drawPhones(game, room.phonesJoined());
    if (const std::optional<QrGrid> grid = qrGridFor(address)) {
        drawQrGrid(game, *grid, kJoinQrTop, kJoinQrColumn);
    }
    console.setColours(kCyan, kBlack);
    showCentredText(game, kGoOnRow, "PULSE UNA TECLA PARA SEGUIR");

    flushKeyboard(game);
    for (;;) {
        const std::string key = nextKey(console, kNoDeadline);
        if (key != kRoomNewsKey) {
            break;
        }
        drawPhones(game, room.phonesJoined());
    }
    room.setJoinScreenShown(false);
}

}  // namespace qr
