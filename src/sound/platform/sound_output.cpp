#include "sound/platform/sound_output.h"

#include "i18n/messages.h"
#include "sound/platform/sdl_sound.h"
#include "sound/wav_sound.h"

namespace qr {

std::unique_ptr<SoundDevice> openSoundOutput(const SoundOptions& options, std::string& error,
                                             NoCardNotice noCard) {
    if (!options.wavPath.empty()) {
        return WavFileSound::open(options.wavPath, error, options.volume);
    }
    if (options.mute) {
        return std::make_unique<SilentSound>();
    }
    // No card is no error: the game plays on in silence.
    return std::make_unique<SdlSound>(
        options.volume, [noCard = std::move(noCard)](const std::string& reason) {
            if (noCard) {
                noCard(fill(tr("no sound device was found (%1$s), so the game was silent; set "
                               "SDL_AUDIODRIVER to choose SDL's audio driver (pulseaudio, "
                               "pipewire, alsa...)"),
                            reason));
            }
        });
}

}  // namespace qr
