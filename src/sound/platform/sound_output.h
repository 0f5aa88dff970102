#pragma once
// The game's sound output as the command line chooses it: the sound card,
// a WAV file, or nothing.

#include <functional>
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

// What to tell the player once the game is over, when no card could be
// opened; given on the thread that opens the card, as soon as it is known.
using NoCardNotice = std::function<void(const std::string& message)>;

// Null, with a message in error, only when the WAV file cannot be written.
// Otherwise a device: the file when a path is given (even with mute, which
// only ever silences the card), silence for mute, else the card, which
// opens on a thread of its own and plays silence if it cannot open. Opening
// prints nothing.
std::unique_ptr<SoundDevice> openSoundOutput(const SoundOptions& options, std::string& error,
                                             NoCardNotice noCard = {});

}  // namespace qr
