#include "sound/platform/sound_output.h"

#include <pthread.h>
#include <signal.h>

#include "i18n/messages.h"
#include "sound/platform/sdl_sound.h"
#include "sound/wav_sound.h"

namespace qr {
namespace {

// The threads that play the sound take no signal meant for the game: a
// resize or Ctrl-Z must wake the game's thread where it waits, and an
// interrupt must restore the terminal there. Threads inherit the mask of the
// thread that starts them, so the signals are blocked while the output opens.
class SignalsKeptFromNewThreads {
  public:
    SignalsKeptFromNewThreads() {
        sigset_t all;
        sigfillset(&all);
        // Faults belong to the thread that causes them.
        for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
            sigdelset(&all, fault);
        }
        pthread_sigmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsKeptFromNewThreads() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsKeptFromNewThreads(const SignalsKeptFromNewThreads&) = delete;
    SignalsKeptFromNewThreads& operator=(const SignalsKeptFromNewThreads&) = delete;

  private:
    sigset_t saved_{};
};

}  // namespace

std::unique_ptr<SoundDevice> openSoundOutput(const SoundOptions& options, std::string& error,
                                             std::string* noCard) {
    const SignalsKeptFromNewThreads keptAway;
    if (!options.wavPath.empty()) {
        return WavFileSound::open(options.wavPath, error, options.volume);
    }
    if (options.mute) {
        return std::make_unique<SilentSound>();
    }
    std::string reason;  // no card is no error: the game plays on in silence
    if (auto card = SdlSound::open(reason, options.volume)) {
        return card;
    }
    if (noCard != nullptr) {
        *noCard = fill(tr("no sound device was found (%1$s), so the game was silent; set "
                          "SDL_AUDIODRIVER to choose SDL's audio driver (pulseaudio, pipewire, "
                          "alsa...)"),
                       reason);
    }
    return std::make_unique<SilentSound>();
}

}  // namespace qr
