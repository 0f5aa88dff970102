#pragma once
// The game's sound output as the command line chooses it: the sound card,
// a WAV file, or nothing.

#include <memory>
#include <string>

#include "sound/sound_device.h"
#include "sound/tone_sequencer.h"

namespace qr {

struct SoundOptions {
    bool mute = false;         // --mute: the sound card stays silent
    std::string wavPath;       // --audio-out FILE.wav: to this file instead of the card
    int volume = kFullVolume;  // --volume: 0 to 100, the card and the file alike
};

// Null, with a message in error, only when the WAV file cannot be written.
// Otherwise a device: the file when a path is given (even with mute, which
// only ever silences the card), silence for mute or when no sound card can
// be opened, else the card. Opening prints nothing; when no card could be
// opened, noCard (if given) receives what to tell the player once the game
// is over.
std::unique_ptr<SoundDevice> openSoundOutput(const SoundOptions& options, std::string& error,
                                             std::string* noCard = nullptr);

}  // namespace qr
