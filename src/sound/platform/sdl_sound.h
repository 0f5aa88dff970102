#pragma once
// Sound on the sound card through SDL2's audio subsystem alone (no window):
// SDL's audio thread pulls blocks from the sequencer, the game only queues.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "sound/sequenced_output.h"

namespace qr {

// An open SDL audio device feeding itself from fill on SDL's audio thread.
class SdlAudioOutput {
  public:
    using Fill = std::function<void(std::span<std::int16_t>)>;
    static constexpr int kBufferSamples = 512;  // about 11 ms at 48 kHz

    // Null when SDL has no usable audio device; reason says why. Nothing is
    // printed on stderr on the way. The device starts paused.
    static std::unique_ptr<SdlAudioOutput> open(std::string& reason);
    ~SdlAudioOutput();

    int sampleRate() const { return rate_; }
    int blockSamples() const { return blockSamples_; }
    void start(Fill fill);  // fill is called from SDL's thread from now on

  private:
    SdlAudioOutput() = default;
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    int rate_ = 0;
    int blockSamples_ = kBufferSamples;
    Fill fill_;
};

class SdlSound : public SequencedOutput {
  public:
    static std::unique_ptr<SdlSound> open(std::string& reason, int volume = kFullVolume);
    ~SdlSound() override;

  private:
    SdlSound(std::unique_ptr<SdlAudioOutput> output, int volume);

    std::unique_ptr<SdlAudioOutput> output_;
};

}  // namespace qr
