#include "sound/platform/sdl_sound.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/loaded_library.h"

namespace qr {

// The SDL functions the sound uses, from the library loaded at run time.
struct SdlLibrary {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    decltype(&SDL_Quit) quit = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_LockAudioDevice) lockAudioDevice = nullptr;
    decltype(&SDL_UnlockAudioDevice) unlockAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;

    // Null, with the reason, when the library or one of its functions is
    // missing. The library stays loaded for good: threads it started may
    // outlive a close.
    static std::unique_ptr<SdlLibrary> load(std::string& reason) {
        LoadedLibrary library("libSDL2-2.0.so.0");
        auto sdl = std::make_unique<SdlLibrary>();
        library.find(sdl->setHint, "SDL_SetHint");
        library.find(sdl->initSubSystem, "SDL_InitSubSystem");
        library.find(sdl->getError, "SDL_GetError");
        library.find(sdl->quit, "SDL_Quit");
        library.find(sdl->openAudioDevice, "SDL_OpenAudioDevice");
        library.find(sdl->closeAudioDevice, "SDL_CloseAudioDevice");
        library.find(sdl->lockAudioDevice, "SDL_LockAudioDevice");
        library.find(sdl->unlockAudioDevice, "SDL_UnlockAudioDevice");
        library.find(sdl->pauseAudioDevice, "SDL_PauseAudioDevice");
        if (!library.failure().empty()) {
            reason = library.failure();
            return nullptr;
        }
        return sdl;
    }
};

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

// The threads that play the sound take no signal meant for the game: a
// resize or Ctrl-Z must wake the game's thread where it waits, and an
// interrupt must restore the terminal there. Threads inherit the mask of the
// thread that starts them.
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

// SDL keeps per-thread data (its error text) for every thread that calls
// it, freed on its own only for threads SDL started: a thread of ours lets
// it go before it ends.
void releaseSdlThreadData() {
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle == nullptr) {
        return;
    }
    using Cleanup = void (*)();
    if (auto cleanup = reinterpret_cast<Cleanup>(dlsym(handle, "SDL_TLSCleanup"))) {
        cleanup();
    }
    dlclose(handle);  // only the count this call took
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::unique_ptr<SdlLibrary> sdl) : sdl_(std::move(sdl)) {}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(std::string& reason) {
    const SignalsKeptFromNewThreads keptAway;
    std::unique_ptr<SdlLibrary> sdl;
    {
        QuietStderr quiet;
        sdl = SdlLibrary::load(reason);
    }
    if (!sdl) {
        return nullptr;
    }
    silenceAlsa();
    // SDL would otherwise take SIGINT and SIGTERM for its own quit event,
    // which this program never reads: Ctrl-C must still end the game.
    sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl->setHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "quizroom");

    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(sdl)));
    const SdlLibrary& api = *output->sdl_;
    QuietStderr quiet;
    if (api.initSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = api.getError();
        return nullptr;  // SDL_Quit comes with the output's end
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    // The sequencer's own rate and block, converted by SDL where the card
    // differs: the sequencer runs before the card is open.
    output->device_ = api.openAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->device_ == 0) {
        reason = api.getError();
        return nullptr;
    }
    output->rate_ = kSampleRate;
    output->blockSamples_ = kBufferSamples;
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        sdl_->closeAudioDevice(device_);  // waits for a callback in progress
    }
    sdl_->quit();
}

void SdlAudioOutput::start(Fill fill) {
    sdl_->lockAudioDevice(device_);
    fill_ = std::move(fill);
    sdl_->unlockAudioDevice(device_);
    sdl_->pauseAudioDevice(device_, 0);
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

SdlSound::SdlSound(int volume, NoCard noCard)
    : SequencedOutput(kSampleRate, SdlAudioOutput::kBufferSamples, volume),
      noCard_(std::move(noCard)) {}

void SdlSound::startOpening() {
    if (started_) {
        return;
    }
    started_ = true;
    const SignalsKeptFromNewThreads keptAway;
    opener_ = std::thread([this] {
        open();
        releaseSdlThreadData();
    });
}

void SdlSound::open() {
    std::string reason;
    auto output = SdlAudioOutput::open(reason);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!output) {
        sound().stopWaiting();  // cues played in the foreground go on at once
        if (noCard_) {
            noCard_(reason);
        }
        return;
    }
    output_ = std::move(output);
    output_->start([&sound = sound()](std::span<std::int16_t> out) { sound.render(out); });
}

bool SdlSound::waitUntilOpen() {
    startOpening();
    if (opener_.joinable()) {
        opener_.join();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    return output_ != nullptr;
}

void SdlSound::beforeCue() {
    startOpening();
}

SdlSound::~SdlSound() {
    if (opener_.joinable()) {
        opener_.join();
    }
    output_.reset();  // no more callbacks after this
    sound().stopWaiting();
}

}  // namespace qr
