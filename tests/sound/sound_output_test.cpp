/*
 * Checks which device openSoundOutput hands back for given options, and that what is played
 * through it arrives as samples. The SDL tests select a driver through the environment before
 * anything is opened, then play cues and read back the file written by the disk driver. Playback
 * goes on independently of the test, so the sample tests poll the file's size up to a deadline
 * before they measure length, pitch or peak. The last test captures stderr around a whole device
 * lifetime to show that a missing card stays quiet and is reported through the callback instead.
 */
#include "sound/platform/sound_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sound/cues.h"
#include "sound/platform/sdl_sound.h"
#include "sound/signal_analysis.h"
#include "sound/wav_sound.h"
#include "sound/wav_writer.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

// Whatever is written on file descriptor 2 while it lives, at the level of
// the descriptor, so C libraries that bypass iostreams are caught too.
class CapturedStderr {
  public:
    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    CapturedStderr()
        : path_(fs::temp_directory_path() / ("quizroom-stderr-" + std::to_string(getpid()))) {
        // Text still buffered belongs to the old stderr and has to leave before the descriptor is
        // switched.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptor 2 now refers to the file by itself, so the extra descriptor can be closed.
        dup2(file, STDERR_FILENO);
        ::close(file);
    }
    // Puts the original stderr back and returns what was caught. Call it once: it closes the saved
    // descriptor and deletes the file.
    std::string finish() {
        // Flushed while descriptor 2 still points at the file, or the buffered tail would go to
        // the real stderr and be missed.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::ifstream in(path_);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        fs::remove(path_);
        return text;
    }

  private:
    fs::path path_;
    int saved_;
};

// SDL reads its driver choice when the audio subsystem starts.
class SoundOutput : public ::testing::Test {
  protected:
    // The environment belongs to the whole process, so a driver left set would carry over into the
    // next test. This also runs after a failed ASSERT.
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    static void useDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
};

TEST_F(SoundOutput, MuteGivesSilenceAndAPathGivesTheFile) {
    std::string error;
    SoundOptions mute;
    mute.mute = true;
    auto muted = openSoundOutput(mute, error);
    EXPECT_NE(dynamic_cast<SilentSound*>(muted.get()), nullptr);

    const fs::path path =
        fs::temp_directory_path() / ("quizroom-out-" + std::to_string(getpid()) + ".wav");
    // A path wins over mute: both settings give the file device. Each one is destroyed at the end
    // of its pass, before the same path is opened again.
    for (bool mute : {false, true}) {
        auto file = openSoundOutput({mute, path}, error);
        EXPECT_NE(dynamic_cast<WavFileSound*>(file.get()), nullptr) << mute;
        EXPECT_EQ(error, "");
    }
    fs::remove(path);

    // A file that cannot be created gives no device at all, and the error names the path.
    auto none = openSoundOutput({false, "/no/such/dir/game.wav"}, error);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(error.find("/no/such/dir/game.wav"), std::string::npos) << error;
}

TEST_F(SoundOutput, TheDummyDriverOpensAsACardAndLeavesCtrlCAlone) {
    useDriver("dummy");
    std::string error;
    auto card = openSoundOutput({}, error);
    ASSERT_NE(dynamic_cast<SdlSound*>(card.get()), nullptr);
    openingTune(*card);
    beepTick(*card);
    toneOff(*card);
    // The cues above start the opening; this waits for its outcome, so the signal handlers are
    // looked at after SDL has started.
    EXPECT_TRUE(dynamic_cast<SdlSound*>(card.get())->waitUntilOpen());
    struct sigaction now {};
    // SDL can install its own handlers for these signals and turn them into quit events. With the
    // default action still in place, Ctrl-C ends the program.
    for (int signal : {SIGINT, SIGTERM}) {
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
}

TEST_F(SoundOutput, WhatIsPlayedReachesTheDevice) {
    // SDL's disk driver writes the device's samples to a file as it plays.
    const fs::path path = fs::temp_directory_path() / ("quizroom-disk-" + std::to_string(getpid()));
    useDriver("disk");
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    std::string reason;
    // Opened only to learn the device's sample rate, then closed before the card uses the same
    // driver and file.
    auto output = SdlAudioOutput::open(reason);
    ASSERT_NE(output, nullptr) << reason;
    const int rate = output->sampleRate();
    output.reset();

    std::string error;
    auto card = openSoundOutput({}, error);
    ASSERT_NE(dynamic_cast<SdlSound*>(card.get()), nullptr);
    // A sixteenth at tempo 120 lasts 240 / (120 * 16) = 0.125 s, of which a note sounds 7/8.
    card->playMusic("MBT120L16O3A");  // 0.109375 s of 440 Hz
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Two bytes a sample make 2 * rate bytes one second. The existence check comes first because
    // file_size throws for a missing file.
    while ((fs::exists(path) ? fs::file_size(path) : 0) < 2u * rate &&  // a second
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Closing the card ends the writing before the file is read and removed.
    card.reset();

    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove(path);
    std::vector<float> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t s;
        std::memcpy(&s, &bytes[2 * i], 2);
        // The values stay unscaled, since finding the stretches and the pitch depends only on
        // zeros, signs and ratios.
        samples[i] = s;
    }
    const auto spans = testing::soundingSpans(samples);
    ASSERT_EQ(spans.size(), 1u);
    // At 48000 Hz, for example, this is 5250 samples, give or take two.
    EXPECT_NEAR(static_cast<double>(spans[0].end - spans[0].first), 0.109375 * rate, 2);
    EXPECT_NEAR(testing::pitch(samples, spans[0], rate), 440, 0.2);
}

// 16-bit samples from a file, after a header of the given size, as they
// stand once the file holds at least the seconds given.
std::vector<std::int16_t> samplesOnceWritten(const fs::path& path, std::size_t header, int rate,
                                             double seconds) {
    // Counted in bytes: half a second at 48000 Hz without a header is 24000 samples, or 48000
    // bytes.
    const std::size_t wanted = header + 2 * static_cast<std::size_t>(seconds * rate);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // On reaching the deadline the function goes on with whatever is there, so callers have to
    // check the number of samples.
    while ((fs::exists(path) ? fs::file_size(path) : 0) < wanted &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    // The sizes are unsigned, so a file no longer than its header is caught before the subtraction
    // could wrap round.
    std::vector<std::int16_t> samples(bytes.size() > header ? (bytes.size() - header) / 2 : 0);
    std::memcpy(samples.data(), bytes.data() + header, samples.size() * 2);
    return samples;
}

// Works in int, where the magnitude of -32768 fits; no samples give 0.
int peakOf(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

TEST_F(SoundOutput, TheVolumeReachesTheCardAndTheFile) {
    const int fullPeak = static_cast<int>(std::lround(32767 * ToneSequencer::kAmplitude));
    struct Case {
        bool card;  // SDL's disk driver, else --audio-out
        int volume;
    };
    // Volume 0 must still write samples, all of them near zero, rather than stop the output.
    for (const Case& c : {Case{true, 50}, Case{false, 50}, Case{false, 0}}) {
        SCOPED_TRACE(std::string(c.card ? "card" : "file") + " at " + std::to_string(c.volume));
        const fs::path path =
            fs::temp_directory_path() / ("quizroom-volume-" + std::to_string(getpid()));
        // All cases share this path, and a leftover file could satisfy the wait for its size
        // before the new device has written anything.
        fs::remove(path);
        SoundOptions options;
        options.volume = c.volume;
        if (c.card) {
            useDriver("disk");
            setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        } else {
            options.wavPath = path;
        }
        std::string error;
        auto device = openSoundOutput(options, error);
        ASSERT_NE(device, nullptr) << error;
        device->playMusic("MBT120L16O3A");  // 0.109375 s of 440 Hz
        // Read while the device is still open. Half a second is well beyond the 0.125 s note, so
        // the output has to carry on through the silence after it.
        const auto samples =
            samplesOnceWritten(path, c.card ? 0 : kWavHeaderBytes, kSampleRate, 0.5);
        device.reset();
        fs::remove(path);
        ASSERT_GE(samples.size(), static_cast<std::size_t>(kSampleRate / 2)) << "written on";
        EXPECT_NEAR(peakOf(samples), fullPeak * c.volume / 100.0, 2);
    }
}

TEST_F(SoundOutput, NoSoundCardMeansSilenceAndNotALineOnStderr) {
    // Without a card ALSA reports every failed probe on stderr; a driver that
    // does not exist fails before any probe.
    for (const char* driver : {"alsa", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        useDriver(driver);
        // Starts before the device exists and is finished after it is gone, so messages from
        // opening and closing are caught as well.
        CapturedStderr captured;
        std::string error;
        std::string noCard;
        int told = 0;
        // Counts the calls as well as keeping the text, to tell one report from a repeated one.
        auto device = openSoundOutput({}, error, [&](const std::string& message) {
            noCard = message;
            ++told;
        });
        const bool opened = device != nullptr;
        auto* card = dynamic_cast<SdlSound*>(device.get());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(told, 0) << "nothing opened before the first cue";
        correctTune(*device);
        // Waits for the attempt begun by the first cue; false means that no device could be
        // opened.
        const bool silent = !card->waitUntilOpen();
        correctTune(*device);  // a cue after a failed opening plays nothing
        EXPECT_EQ(told, silent ? 1 : 0) << "told as soon as the opening failed, once";
        device.reset();
        EXPECT_EQ(captured.finish(), "");
        EXPECT_TRUE(opened);  // a card where there is one, silence where not
        // A missing card is not an error to the caller, unlike a WAV path that cannot be opened.
        EXPECT_EQ(error, "");
        // What the player is told after the game: why, and how to choose.
        EXPECT_EQ(silent, !noCard.empty()) << noCard;
        // Whether alsa finds a card depends on the machine, so only the made-up driver has a fixed
        // outcome to check.
        if (std::string(driver) == "no-such-driver") {
            EXPECT_TRUE(silent);
            EXPECT_NE(noCard.find("no sound device was found"), std::string::npos) << noCard;
            EXPECT_NE(noCard.find("SDL_AUDIODRIVER"), std::string::npos) << noCard;
        }
    }
}

}  // namespace
}  // namespace qr
