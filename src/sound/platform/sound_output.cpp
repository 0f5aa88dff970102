#include "sound/platform/sound_output.h"

#include "sound/platform/sdl_sound.h"
#include "sound/wav_sound.h"

namespace qr {

std::unique_ptr<SoundDevice> openSoundOutput(const SoundOptions& options, std::string& error) {
    if (!options.wavPath.empty()) {
        return WavFileSound::open(options.wavPath, error);
    }
    if (options.mute) {
        return std::make_unique<SilentSound>();
    }
    std::string reason;  // no card is no error: the game plays on in silence
    if (auto card = SdlSound::open(reason)) {
        return card;
    }
    return std::make_unique<SilentSound>();
}

}  // namespace qr
