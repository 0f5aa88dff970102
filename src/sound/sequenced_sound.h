#pragma once
// A SoundDevice over the tone sequencer, for an output that pulls samples on
// its own thread: the game thread only queues under the lock and goes on
// (or, in foreground mode, waits until the output has played its cue).

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

#include "sound/music.h"
#include "sound/sound_device.h"
#include "sound/tone_sequencer.h"

namespace qr {

inline constexpr double kBeepFrequency = 800.0;
inline constexpr double kBeepSeconds = 0.25;
// Longer tone requests are refused; the clock-tick count of the tone call has
// always been a 16-bit number.
inline constexpr double kMaxToneTicks = 65535.0;

class SequencedSound : public SoundDevice {
  public:
    // blockSamples: how many samples the output takes at a time, which
    // paces the warning's bursts as they came when the game restarted the
    // tick on every pass.
    explicit SequencedSound(int sampleRate = kSampleRate, int blockSamples = 512,
                            int volume = kFullVolume);

    void playMusic(std::string_view macro) override;
    void playTone(double frequency, double ticks) override;
    void beep() override;
    void playBursts(double frequency, double seconds) override;

    // Called by the output thread for each block.
    void render(std::span<float> out);
    void render(std::span<std::int16_t> out);
    // The output will pull no more: nobody waits for it from now on.
    void stopWaiting();

    int sampleRate() const { return sampleRate_; }
    std::int64_t position() const;  // samples rendered so far
    bool busy() const;
    bool background() const;

  private:
    void waitFor(std::uint64_t id, std::unique_lock<std::mutex>& lock);

    const int sampleRate_;
    const int blockSamples_;
    mutable std::mutex mutex_;
    std::condition_variable played_;
    MusicState state_;
    ToneSequencer sequencer_;
    bool outputStopped_ = false;
};

// Float samples to 16-bit ones, clipped.
void toPcm16(std::span<const float> in, std::span<std::int16_t> out);

}  // namespace qr
