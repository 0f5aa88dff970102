// A small program on the real terminal console for the tmux tests: the
// standard screen, sample glyphs and colours with a blinking word, and every
// key received shown as its codes. "Q" ends it.
//   terminal_probe [--pause]   (--pause: a 0.15 s pause before every poll)

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "game/game.h"
#include "layout/frames.h"
#include "questions/data_files.h"
#include "screen/catalogue.h"
#include "screen/charset/cp437.h"
#include "screen/platform/terminal_console.h"
#include "sound/sound_device.h"

namespace {

class NoFiles : public qr::FileSystem {
  public:
    std::unique_ptr<qr::DataFile> open(const std::string&) override { return nullptr; }
};

// "65" for a one-character key, "0,59" for an extended one.
std::string codes(const std::string& key) {
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        out += (i ? "," : "") + std::to_string(static_cast<unsigned char>(key[i]));
    }
    return out;
}

void writeAt(qr::Console& console, int row, int column, const std::string& text) {
    console.moveCursor(row, column, false);
    console.write(text);
}

void drawSamples(qr::Game& game) {
    qr::Console& console = game.console;
    qr::drawStandardScreen(game);
    console.setColours(qr::kLightCyan, qr::kBlack);
    writeAt(console, 8, 10, qr::cp437("☺☻♥ Ñ ñ ¿ ░▒▓█▄▀ ╔═╗║╚╝ ┌─┐ ⌂"));
    // One block in each of the sixteen colours.
    for (int colour = 0; colour < 16; ++colour) {
        console.setColours(colour, qr::kBlack);
        writeAt(console, 9, 10 + colour, qr::cp437("█"));
    }
    console.setColours(qr::kBlack, qr::kLightGrey);
    writeAt(console, 9, 30, "INVERSO");
    console.setColours(qr::kBlinking + qr::kYellow, qr::kBlack);
    writeAt(console, 10, 10, "PARPADEO");
    console.setColours(qr::kLightGreen, qr::kBlack);
    writeAt(console, 12, 10, "TECLAS: 0");
    writeAt(console, 13, 10, "ULTIMA:");
}

// The clock as whole seconds since midnight, for the test to compare.
void showClock(qr::Console& console) {
    console.setColours(qr::kLightGrey, qr::kBlack);
    writeAt(console, 15, 10, "RELOJ: " + std::to_string(static_cast<long>(console.clock())));
}

}  // namespace

int main(int argc, char** argv) {
    const bool pause = argc > 1 && std::strcmp(argv[1], "--pause") == 0;
    if (!qr::TerminalConsole::standardStreamsAreTerminals()) {
        std::fprintf(stderr, "terminal_probe: standard input and output must be a terminal\n");
        return 2;
    }
    qr::TerminalConsole console;
    qr::SilentSound sound;
    NoFiles files;
    qr::Game game(console, sound, files);
    qr::loadCatalogue(game);
    drawSamples(game);
    showClock(console);

    int received = 0;
    std::string log;
    while (true) {
        if (pause) {
            qr::shortPause(game);
        }
        const std::string key = console.pollKey();
        if (key.empty()) {
            continue;
        }
        if (key == "Q") {
            break;
        }
        ++received;
        log += (log.empty() ? "" : " ") + codes(key);
        if (log.size() > 60) {
            log.erase(0, log.size() - 60);
        }
        console.setColours(qr::kLightGreen, qr::kBlack);
        writeAt(console, 12, 18, std::to_string(received) + "   ");
        writeAt(console, 13, 18, log + std::string(61 - log.size(), ' '));
        console.moveCursor(12, 22, true);
    }
    console.setColours(qr::kLightGrey, qr::kBlack);
    console.clearScreen();
    return 0;
}
