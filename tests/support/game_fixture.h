#pragma once
// A game on the test console with a recording sound device: what most
// screen tests start from.

#include <memory>
#include <string>

#include "game/game.h"
#include "questions/data_files.h"
#include "screen/catalogue.h"
#include "screen/charset/cp437.h"
#include "screen/test_console.h"
#include "sound/recording_sound.h"

namespace qr::testing {

class NoFiles : public FileSystem {
  public:
    std::unique_ptr<DataFile> open(const std::string&) override { return nullptr; }
};

struct TestGame {
    explicit TestGame(FileSystem* files = nullptr)
        : game(console, sound, files ? *files : noFiles) {
        loadCatalogue(game);
    }

    TestConsole console;
    RecordingSound sound{[this] { return console.clock(); }};
    NoFiles noFiles;
    Game game;
};

}  // namespace qr::testing
