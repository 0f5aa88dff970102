// The game's results table on the real terminal console, without the fifteen
// turns that earn it: ANA has won every point, BETO 95 per cent of them. It
// waits for a key, as after a game, and then ends with status 0.

#include <cstdio>
#include <memory>
#include <string>

#include "game/game.h"
#include "questions/data_files.h"
#include "results/results.h"
#include "screen/catalogue.h"
#include "screen/platform/terminal_console.h"
#include "sound/sound_device.h"

namespace {

class NoFiles : public qr::FileSystem {
  public:
    std::unique_ptr<qr::DataFile> open(const std::string&) override { return nullptr; }
};

}  // namespace

int main() {
    if (!qr::TerminalConsole::standardStreamsAreTerminals()) {
        std::fprintf(stderr, "results_probe: standard input and output must be a terminal\n");
        return 2;
    }
    qr::TerminalConsole console;
    qr::SilentSound sound;
    NoFiles files;
    qr::Game game(console, sound, files);
    qr::loadCatalogue(game);
    qr::GameState& state = game.state;
    state.playerCount = 2;
    state.players[1].name = "ANA       ";
    state.players[1].score = 680;
    state.players[1].possiblePoints = 680;
    state.players[2].name = "BETO      ";
    state.players[2].score = 645;
    state.players[2].possiblePoints = 680;
    // As play leaves it.
    console.setColours(qr::kLightGrey, qr::kBlack);
    qr::showResults(game);
    console.setColours(qr::kLightGrey, qr::kBlack);
    console.clearScreen();
    return 0;
}
