#pragma once
// Sound written to a WAV file instead of a sound card, in real time: a thread
// renders block after block against the monotonic clock, so the file holds
// what a listener would have heard, silences included.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sound/sequenced_output.h"
#include "sound/wav_writer.h"

namespace qr {

class WavFileSound : public SequencedOutput {
  public:
    static constexpr int kBlockSamples = 480;  // 10 ms at 48 kHz

    // Null, with the reason in error, when the file cannot be written.
    static std::unique_ptr<WavFileSound> open(const std::string& path, std::string& error,
                                              int volume = kFullVolume,
                                              int sampleRate = kSampleRate);
    ~WavFileSound() override;

  private:
    WavFileSound(int sampleRate, int volume) : SequencedOutput(sampleRate, kBlockSamples, volume) {}
    void run();

    WavWriter writer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qr
