#pragma once
// The game's sound output as the command line chooses it: the sound card,
// a WAV file, or nothing.

#include <memory>
#include <string>

#include "sound/sound_device.h"

namespace qr {

struct SoundOptions {
    bool mute = false;    // --mute: no sound at all
    std::string wavPath;  // --audio-out FILE.wav: to this file instead of the card
};

// Null, with a message in error, only when the WAV file cannot be written.
// Otherwise a device: the file when a path is given (even with mute, which
// then only means the card stays quiet), silence for mute or when no sound
// card can be opened, else the card. Opening prints nothing.
std::unique_ptr<SoundDevice> openSoundOutput(const SoundOptions& options, std::string& error);

}  // namespace qr
