/*
 * Shows the join screen on a test console with a fake room behind it, then reads characters and
 * colours back from the console's cells. The console's clock drives each run: a key is scheduled
 * for a later time, showJoinScreen is called, and it returns once that key is read. What the
 * screen left behind and the clock's reading are then checked. For the QR code the half-block
 * characters are turned back into single modules, which are compared with qrGridFor's grid or
 * written to an image for a separate decoder.
 */
#include "join/join_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "room/qr_grid.h"
#include "room/room_link.h"
#include "screen/charset/cp437.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

class FakeRoom : public RoomLink {
  public:
    std::string address() const override { return address_; }
    std::string code() const override { return "4821"; }
    int phonesJoined() const override { return phones; }
    void setJoinScreenShown(bool shown) override { shownLog.push_back(shown); }

    std::string address_ = "HTTP://192.168.1.20:8737/";
    int phones = 0;
    std::vector<bool> shownLog;
};

// start is read from t.console while the members are being built, so t has to stay declared above
// it.
struct Shown {
    TestGame t;
    FakeRoom room;
    double start = t.console.clock();

    // The key is queued before the call because showJoinScreen does not return until a key ends
    // it; keyAfter counts seconds from start.
    void run(double keyAfter = 1.0) {
        t.console.typeAt(start + keyAfter, "x");
        showJoinScreen(t.game, room);
    }
};

TEST(JoinScreen, ShowsTheAddressTheCodeAndThePhones) {
    Shown s;
    s.room.phones = 2;
    s.run();
    const TestConsole& c = s.t.console;
    struct Expected {
        int row;
        int column;
        std::string text;
        char colour;  // the foreground, as TestConsole::foregrounds writes it
    };
    const std::vector<Expected> rows = {
        {4, 9, "JUEGUE CON SU TELEFONO", 'B'},    {7, 9, "ABRA EN EL NAVEGADOR:", '7'},
        {9, 9, "HTTP://192.168.1.20:8737/", 'E'}, {12, 9, "CODIGO: 4821", 'E'},
        {15, 9, "TELEFONOS EN LA SALA: 2", 'A'},  {22, 27, "PULSE UNA TECLA PARA SEGUIR", '3'},
    };
    for (const Expected& e : rows) {
        // cp437 gives one byte per screen cell, so its size is the width to read back: 12 cells
        // for the code's line.
        EXPECT_EQ(c.text(e.row, e.column, static_cast<int>(cp437(e.text).size())), e.text)
            << c.dump();
        EXPECT_EQ(c.foregrounds(e.row).substr(e.column - 1, cp437(e.text).size()),
                  std::string(cp437(e.text).size(), e.colour))
            << "row " << e.row;
    }
    // In the game's double frame, and nothing written past it.
    EXPECT_EQ(c.text(1, 7, 2), "╔═");
    EXPECT_EQ(c.text(24, 7, 2), "╚═");
    EXPECT_EQ(c.row(25), std::string(80, ' '));
    EXPECT_FALSE(c.cursorVisible());
    // Exactly two calls, shown and then hidden before the return; a repeated or missing call
    // changes the list.
    EXPECT_EQ(s.room.shownLog, (std::vector<bool>{true, false}));
}

TEST(JoinScreen, APhoneJoiningRedrawsTheCountAndDoesNotGoOn) {
    Shown s;
    // Twelve phones come, then nine go, each change with its news.
    s.t.console.onPoll = [&s](TestConsole& c) {
        const int phones = c.clock() > s.start + 0.8 ? 3 : c.clock() > s.start + 0.5 ? 12 : 0;
        // Only a change types the news key; without this test every poll would queue another.
        if (phones != s.room.phones) {
            s.room.phones = phones;
            c.typeNow(kRoomNewsKey);
        }
    };
    s.run(2.0);
    // Went on only at the real key, with the last count and no digit left over.
    EXPECT_GE(s.t.console.clock(), s.start + 2.0);
    // The text takes 23 cells with a one-digit count, and the three spaces prove the erasing:
    // after 12, an uncleared cell would leave 32.
    EXPECT_EQ(s.t.console.text(15, 9, 26), "TELEFONOS EN LA SALA: 3   ");
}

TEST(JoinScreen, KeysTypedBeforeItShowsDoNotSkipIt) {
    Shown s;
    s.t.console.typeNow("a");
    s.t.console.typeNow("b");
    s.run(1.0);
    EXPECT_GE(s.t.console.clock(), s.start + 1.0);
}

// The modules as the screen shows them, read back from the half blocks.
std::vector<std::vector<bool>> lightModules(const TestConsole& c, int modules) {
    std::vector<std::vector<bool>> light(static_cast<std::size_t>(modules),
                                         std::vector<bool>(static_cast<std::size_t>(modules)));
    for (int r = 0; r < modules; ++r) {
        for (int col = 0; col < modules; ++col) {
            const std::string cell = c.text(kJoinQrTop + r / 2, kJoinQrColumn + col, 1);
            const bool top = cell == "█" || cell == "▀";
            const bool bottom = cell == "█" || cell == "▄";
            // Two modules share a cell, the even row in its upper half: rows 6 and 7 both come
            // from the code's fourth text row, where ▀ means that 6 is light and 7 dark.
            light[r][col] = r % 2 == 0 ? top : bottom;
        }
    }
    return light;
}

TEST(JoinScreen, TheQrCodeOnTheScreenIsTheAddresssCode) {
    for (const std::string address :
         {"HTTP://192.168.1.20:8737/", "HTTP://10.0.0.2:80/", "HTTP://172.31.255.254:65535/"}) {
        Shown s;
        s.room.address_ = address;
        s.run();
        const std::optional<QrGrid> grid = qrGridFor(address);
        ASSERT_TRUE(grid);
        const int q = kJoinQrQuietModules;
        const int modules = grid->size + 2 * q;
        const auto light = lightModules(s.t.console, modules);
        for (int r = 0; r < modules; ++r) {
            for (int col = 0; col < modules; ++col) {
                // Light is the opposite of a dark grid module. In the quiet zone r - q or col - q
                // falls outside the grid, where at() gives false, so those modules must be light.
                ASSERT_EQ(light[r][col], !grid->at(r - q, col - q))
                    << address << " module " << r << "," << col << "\n"
                    << s.t.console.dump();
            }
        }
        EXPECT_EQ(s.t.console.foregrounds(kJoinQrTop)[kJoinQrColumn - 1], 'F');
    }
}

#ifdef QUIZROOM_ZBARIMG
// The screen's cells as a picture (each module 6 pixels, a margin of black
// as the terminal has around the code), read by a real QR decoder.
TEST(JoinScreen, AScannerReadsTheAddressOffTheScreen) {
    Shown s;
    s.room.address_ = "HTTP://192.168.1.20:8737/";
    s.run();
    const std::optional<QrGrid> grid = qrGridFor(s.room.address_);
    ASSERT_TRUE(grid);
    const int modules = grid->size + 2 * kJoinQrQuietModules;
    const auto light = lightModules(s.t.console, modules);
    constexpr int kScale = 6;
    constexpr int kMargin = 10;
    const int side = modules * kScale + 2 * kMargin;
    std::array<char, 64> path{};
    std::snprintf(path.data(), path.size(), "/tmp/join-qr-%d.pgm", static_cast<int>(getpid()));
    {
        // The block closes the stream, so the whole image is written out before the decoder opens
        // it.
        std::ofstream image(path.data(), std::ios::binary);
        image << "P5\n" << side << ' ' << side << "\n255\n";
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int r = (y - kMargin) / kScale;
                const int col = (x - kMargin) / kScale;
                // The lower bounds are needed because integer division rounds towards zero: pixel
                // 9 gives (9 - 10) / 6 = 0, which would repeat module 0 in the margin.
                const bool inside = y >= kMargin && x >= kMargin && r < modules && col < modules;
                image.put(inside && light[r][col] ? static_cast<char>(255) : 0);
            }
        }
    }
    const std::string command = std::string(QUIZROOM_ZBARIMG) + " --quiet --raw " + path.data();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string read;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        read += buffer.data();
    }
    pclose(pipe);
    std::remove(path.data());
    EXPECT_EQ(read, s.room.address_ + "\n");
}
#endif

}  // namespace
}  // namespace qr
