// The WAV file device in real time: a thread renders block after block
// against the monotonic clock, so this test waits for real.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sound/signal_analysis.h"
#include "sound/wav_file.h"
#include "sound/wav_sound.h"

namespace qr {
namespace {

namespace fs = std::filesystem;
using testing::readWav;
using testing::WavFile;

TEST(WavDevice, WritesWhatIsPlayedAsItPlays) {
    const fs::path path =
        fs::temp_directory_path() / ("quizroom-wav-device-" + std::to_string(getpid()) + ".wav");
    std::string error;
    auto device = WavFileSound::open(path, error);
    ASSERT_NE(device, nullptr) << error;
    device->playMusic("MBT120L16O3A");  // 0.109375 s of 440 Hz
    // Real time passes here; a second of file holds the note even when this
    // process is slow to queue it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fs::file_size(path) < kWavHeaderBytes + 2 * 48000 &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    device.reset();
    const WavFile wav = readWav(path);
    fs::remove(path);
    ASSERT_EQ(wav.problem, "");
    EXPECT_EQ(wav.rate, 48000u);
    std::vector<float> samples(wav.samples.begin(), wav.samples.end());
    const auto spans = testing::soundingSpans(samples);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(static_cast<double>(spans[0].end - spans[0].first), 0.109375 * 48000, 2);
    EXPECT_NEAR(testing::pitch(samples, spans[0], 48000), 440, 0.2);
}

}  // namespace
}  // namespace qr
