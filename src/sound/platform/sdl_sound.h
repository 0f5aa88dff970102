#pragma once
// Sound on the sound card through SDL2's audio subsystem alone (no window):
// SDL's audio thread pulls blocks from the sequencer, the game only queues.
// SDL is loaded at run time (dlopen), not linked: it brings dozens of
// libraries (X11, Wayland, drm, sound servers) whose loading would
// otherwise come before the game's first byte, even with the card unused.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "sound/sequenced_output.h"

namespace qr {

struct SdlLibrary;  // SDL's functions, as loaded

// An open SDL audio device feeding itself from fill on SDL's audio thread.
class SdlAudioOutput {
  public:
    using Fill = std::function<void(std::span<std::int16_t>)>;
    static constexpr int kBufferSamples = 512;  // about 11 ms at 48 kHz

    // Null when SDL cannot be loaded or has no usable audio device; reason
    // says why. Nothing is printed on stderr on the way. The device starts
    // paused, and runs at the sequencer's rate and block size (SDL converts
    // for the card).
    static std::unique_ptr<SdlAudioOutput> open(std::string& reason);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    int sampleRate() const { return rate_; }
    int blockSamples() const { return blockSamples_; }
    void start(Fill fill);  // fill is called from SDL's thread from now on

  private:
    explicit SdlAudioOutput(std::unique_ptr<SdlLibrary> sdl);
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::unique_ptr<SdlLibrary> sdl_;
    std::uint32_t device_ = 0;
    int rate_ = 0;
    int blockSamples_ = kBufferSamples;
    Fill fill_;
};

// The sound card, opened from the first cue on, on a thread of its own, so
// that neither the first byte nor the first frame waits for SDL: cues are
// taken at once and play as soon as the card is open. The opening starts no
// earlier because, while SDL probes, stderr goes nowhere (see QuietStderr),
// and what the program says before the game must be seen. Where no card
// opens, the game goes on in silence, and the opening thread hands the
// reason to noCard.
class SdlSound : public SequencedOutput {
  public:
    using NoCard = std::function<void(const std::string& reason)>;
    // The opening thread starts with every signal blocked but the faults
    // (the game's thread takes them), as SDL's threads then do.
    SdlSound(int volume, NoCard noCard);
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    // Opens now if no cue has yet, and waits for the opening: true when the
    // card opened. Nothing goes to stderr nowhere once this returns.
    bool waitUntilOpen();

  private:
    void startOpening();
    void open();
    void beforeCue() override;

    NoCard noCard_;
    std::mutex mutex_;
    std::unique_ptr<SdlAudioOutput> output_;
    bool started_ = false;
    std::thread opener_;
};

}  // namespace qr
