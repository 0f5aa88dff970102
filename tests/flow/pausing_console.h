#pragma once
// Helpers for the tests of the end menu, farewell and presentation.

#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "screen/catalogue.h"
#include "screen/test_console.h"
#include "sound/recording_sound.h"
#include "support/game_fixture.h"

namespace qr::testing {

// Pauses are watched through TestConsole::onPause.
using PausingGame = TestGame;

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
