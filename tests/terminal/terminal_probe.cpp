// A small program on the real terminal console for the tmux tests: the
// standard screen, sample glyphs and colours with a blinking word, and every
// key received shown as its codes. "Q" ends it.
//   terminal_probe [--pause]   (--pause: a 0.15 s pause before every poll)
//   terminal_probe --updates | --updates-final   (see runUpdates)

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

// The updates the terminal's cheaper sequences serve: a row shifting left
// (the title's ticker), a countdown redrawn beside a visible cursor, runs of
// blanks in two backgrounds. With final, only the end state, drawn at once
// by the first present, which paints every cell afresh.
void runUpdates(qr::Console& console, bool final) {
    const std::string text =
        "UNA LINEA QUE CORRE HACIA LA IZQUIERDA, LETRA A LETRA, CON SUS ESPACIOS.  ";
    const std::string doubled = text + text + text;
    for (int step = final ? 40 : 0; step <= 40; ++step) {
        console.setColours(qr::kCyan, qr::kBlack);
        writeAt(console, 23, 1, doubled.substr(static_cast<std::size_t>(step), 78));
        if (!final) {
            console.pollKey();
        }
    }
    for (int tenths = final ? 170 : 199; tenths >= 170; --tenths) {
        char shown[8];
        std::snprintf(shown, sizeof shown, "%2d.%d", tenths / 10, tenths % 10);
        console.setColours(qr::kYellow, qr::kBlack);
        writeAt(console, 4, 60, shown);
        console.moveCursor(12, 22, true);
        if (!final) {
            console.pollKey();
        }
    }
    console.setColours(qr::kLightGrey, qr::kBlack);
    writeAt(console, 8, 5, std::string(40, ' '));
    console.setColours(qr::kLightGrey, qr::kRed);
    writeAt(console, 9, 28, std::string(20, ' '));
    console.setColours(qr::kLightGreen, qr::kBlack);
    writeAt(console, 16, 10, "LISTO");
    console.moveCursor(12, 22, true);
}

}  // namespace

int main(int argc, char** argv) {
    const bool pause = argc > 1 && std::strcmp(argv[1], "--pause") == 0;
    const bool updates = argc > 1 && std::strncmp(argv[1], "--updates", 9) == 0;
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
    if (updates) {
        const bool final = std::strcmp(argv[1], "--updates-final") == 0;
        if (!final) {
            console.pollKey();
        }
        runUpdates(console, final);
    } else {
        showClock(console);
    }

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
