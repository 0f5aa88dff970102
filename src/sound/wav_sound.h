#pragma once
// Sound written to a WAV file instead of a sound card, in real time: a thread
// renders block after block against the monotonic clock, so the file holds
// what a listener would have heard, silences included.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sound/sequenced_sound.h"
#include "sound/wav_writer.h"

namespace qr {

class WavFileSound : public SoundDevice {
  public:
    static constexpr int kBlockSamples = 480;  // 10 ms at 48 kHz

    // Null, with the reason in error, when the file cannot be written.
    static std::unique_ptr<WavFileSound> open(const std::string& path, std::string& error,
                                              int volume = kFullVolume,
                                              int sampleRate = kSampleRate);
    ~WavFileSound() override;

    void playMusic(std::string_view macro) override { sound_.playMusic(macro); }
    void playTone(double frequency, double ticks) override { sound_.playTone(frequency, ticks); }
    void beep() override { sound_.beep(); }
    void playBursts(double frequency, double seconds) override {
        sound_.playBursts(frequency, seconds);
    }

  private:
    WavFileSound(int sampleRate, int volume) : sound_(sampleRate, kBlockSamples, volume) {}
    void run();

    SequencedSound sound_;
    WavWriter writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qr
