#include "sound/platform/sdl_sound.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace qr {
namespace {

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA reports every failed probe on stderr, which
// would land on the game screen. SDL loads libasound itself; setting the
// handler in that same library (if there is one) keeps it quiet for good.
void silenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return;
    }
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) {
        set(&ignoreAlsaMessage);
    }
    // Kept loaded on purpose: the handler lives in this copy of the library.
}

// Points stderr at /dev/null while SDL probes its drivers (sound servers'
// client libraries write there too), and back afterwards.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(std::string& reason) {
    silenceAlsa();
    // SDL would otherwise take SIGINT and SIGTERM for its own quit event,
    // which this program never reads: Ctrl-C must still end the game.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "quizroom");

    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    // The rate may follow the device (we synthesise at any rate); format and
    // channels are converted by SDL.
    output->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (output->device_ == 0) {
        reason = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    output->rate_ = have.freq;
    output->blockSamples_ = have.samples > 0 ? have.samples : kBufferSamples;
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    }
    SDL_Quit();
}

void SdlAudioOutput::start(Fill fill) {
    SDL_LockAudioDevice(device_);
    fill_ = std::move(fill);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    auto samples = std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream),
                                           static_cast<std::size_t>(bytes) / 2);
    if (output->fill_) {
        output->fill_(samples);
    } else {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
}

std::unique_ptr<SdlSound> SdlSound::open(std::string& reason, int volume) {
    auto output = SdlAudioOutput::open(reason);
    if (!output) {
        return nullptr;
    }
    return std::unique_ptr<SdlSound>(new SdlSound(std::move(output), volume));
}

SdlSound::SdlSound(std::unique_ptr<SdlAudioOutput> output, int volume)
    : SequencedOutput(output->sampleRate(), output->blockSamples(), volume),
      output_(std::move(output)) {
    output_->start([&sound = sound()](std::span<std::int16_t> out) { sound.render(out); });
}

SdlSound::~SdlSound() {
    output_.reset();  // no more callbacks after this
    sound().stopWaiting();
}

}  // namespace qr
