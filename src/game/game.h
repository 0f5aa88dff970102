#pragma once
// The context of one run: the game's state, its texts, its random generator
// and the platform it plays on. Every stage is a free function over it.

#include <string>
#include <utility>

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
    // The keyboard's own Ñ and accented vowels are typed as Ñ and the plain
    // vowel; otherwise only "[" gives Ñ and they are refused.
    bool spanishKeyboard = false;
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

// Fills every catalogue slot from the stored texts, the work line included.
inline void loadCatalogue(Game& game) {
    game.catalogue = storedTexts();
}

// Puts a text of the caller's into the work line.
inline void setWorkLine(Game& game, std::string text) {
    game.catalogue.workLine() = std::move(text);
}

}  // namespace qr
