#pragma once
// A test console that lets a test look at the screen at every pause, where
// the game draws without polling (pauses move the virtual clock only).

#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "screen/catalogue.h"
#include "screen/test_console.h"
#include "sound/recording_sound.h"
#include "support/game_fixture.h"

namespace qr::testing {

class PausingConsole : public TestConsole {
  public:
    // Called at each wait before the clock moves on.
    std::function<void(PausingConsole&)> onPause;

    void sleepUntil(double clockValue) override {
        ++pauses_;
        if (onPause) {
            onPause(*this);
        }
        TestConsole::sleepUntil(clockValue);
    }
    int pauses() const { return pauses_; }

  private:
    int pauses_ = 0;
};

struct PausingGame {
    explicit PausingGame(FileSystem* files = nullptr)
        : game(console, sound, files ? *files : none) {
        loadCatalogue(game);
    }

    PausingConsole console;
    RecordingSound sound{[this] { return console.clock(); }};
    NoFiles none;
    Game game;
};

// The times of every beep the game sounded.
inline std::vector<double> beepTimes(const RecordingSound& sound) {
    std::vector<double> out;
    for (const auto& call : sound.calls) {
        if (call.kind == SoundCall::kBeep) {
            out.push_back(call.time);
        }
    }
    return out;
}

}  // namespace qr::testing
