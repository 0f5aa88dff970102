#pragma once
// The context of one run: the game's state, its texts, its random generator
// and the platform it plays on. Every stage is a free function over it.

#include <string>

#include "core/game_state.h"
#include "core/random.h"
#include "screen/catalogue.h"

namespace qr {

class Console;
class SoundDevice;
class FileSystem;

struct Settings {
    // Put verbatim before "NUMMAX" and "PREGUNTA"; the file system decides
    // what a drive letter such as "A:" stands for.
    std::string dataPrefix = "A:";
};

struct Game {
    Game(Console& console, SoundDevice& sound, FileSystem& files)
        : console(console), sound(sound), files(files), state(startState()) {}

    Console& console;
    SoundDevice& sound;
    FileSystem& files;
    Settings settings;
    GameState state;
    TextCatalogue catalogue;
    RandomGenerator random;
};

}  // namespace qr
