/*
 * Drives SequencedSound without an audio device: the tests pull samples out of it with render and
 * measure sounding stretches, pitch or raw values in the buffer. A foreground request blocks until
 * its sound has been rendered, so a test that renders on its own thread first puts the object in
 * background mode, through an "MB" string or a cue that contains it. The foreground test needs a
 * second thread that keeps rendering while the call waits. Successive render calls continue one
 * stream, which lets a test place a toneOff at an exact sample between two calls.
 */
#include "sound/sequenced_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "sound/cues.h"
#include "sound/signal_analysis.h"

namespace qr {
namespace {

using testing::pitch;
using testing::soundingSpans;

// An output pulling 10 ms blocks ten times faster than real time.
class FastOutput {
  public:
    // The thread keeps a reference to sound, so the sound must outlive this object; declaring it
    // earlier in the same scope ensures that.
    explicit FastOutput(SequencedSound& sound)
        : thread_([this, &sound] {
              // 480 samples are 10 ms at 48 kHz.
              std::vector<std::int16_t> block(480);
              while (!stop_) {
                  sound.render(std::span<std::int16_t>(block));
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~FastOutput() {
        // The flag has to be set before the join, or the loop would run on and join would not
        // return. Destroying a std::thread that is still joinable would end the program.
        stop_ = true;
        thread_.join();
    }

  private:
    // Declared before thread_ because members are initialized in declaration order and the new
    // thread reads this flag at once.
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(SequencedSound, BackgroundCuesReturnAtOnceAndStayQueued) {
    // No output pulls samples here: a call that waited would never return.
    SequencedSound sound;
    // The tune's own string switches to background mode, so even this first call on a fresh
    // foreground object returns.
    openingTune(sound);
    EXPECT_TRUE(sound.background());
    titleChime(sound);
    correctTune(sound);
    endOfGameTune(sound);
    beepTick(sound);
    sound.beep();
    EXPECT_TRUE(sound.busy());
    toneOff(sound);
    EXPECT_TRUE(sound.busy());  // the music is still there
}

TEST(SequencedSound, ForegroundWaitsUntilTheMusicHasPlayed) {
    SequencedSound sound;  // foreground from the start
    EXPECT_FALSE(sound.background());
    FastOutput output(sound);
    struct Case {
        const char* what;
        std::function<void()> play;
        double seconds;
    };
    // The seconds are lower bounds. The tone's follow from the timer rate: 9.1 ticks at 18.2 a
    // second are 0.5 s.
    const std::vector<Case> cases = {
        {"music", [&] { sound.playMusic("T120L4O4CP8"); }, 0.625},
        {"tone", [&] { sound.playTone(1000, 9.1); }, 0.5},
        {"beep", [&] { sound.beep(); }, 0.25},
    };
    for (const auto& c : cases) {
        // The output goes on pulling whole blocks while the call waits and returns, so the
        // position may move further than the sound is long; hence the check for at least that many
        // samples.
        const std::int64_t before = sound.position();
        c.play();
        EXPECT_GE(sound.position() - before, std::llround(c.seconds * kSampleRate)) << c.what;
        EXPECT_FALSE(sound.busy()) << c.what;
    }
}

TEST(SequencedSound, NobodyWaitsOnceTheOutputHasStopped) {
    SequencedSound sound;
    sound.stopWaiting();
    // A whole note at tempo 32 lasts 240 / 32 = 7.5 s. MF asks for foreground, yet the call
    // returns with the note still queued, since stopWaiting came first.
    sound.playMusic("MFT32L1C");  // would wait 7.5 s for an output
    EXPECT_TRUE(sound.busy());
}

TEST(SequencedSound, ToneRequestsOutsideTheirRangeAreIgnored) {
    SequencedSound sound;
    // Sets background mode without queuing a note, so a request accepted by mistake shows up as
    // busy instead of blocking the test.
    sound.playMusic("MB");
    // NaN compares false with everything, so a range check that looks for values outside the
    // limits would let it through.
    for (double ticks : {-1.0, kMaxToneTicks + 1, std::nan("")}) {
        sound.playTone(440, ticks);
        EXPECT_FALSE(sound.busy()) << ticks;
    }
    for (double frequency : {0.0, -5.0, std::nan("")}) {
        sound.playTone(frequency, 1);
        EXPECT_FALSE(sound.busy()) << frequency;
    }
    toneOff(sound);  // with nothing sounding
    EXPECT_FALSE(sound.busy());
}

TEST(SequencedSound, TheBeepIsAQuarterSecondAt800Hertz) {
    SequencedSound sound;
    sound.playMusic("MB");
    sound.beep();
    // Half a second is twice the beep's length, so a beep that ran too long would be seen.
    std::vector<float> samples(kSampleRate / 2);
    sound.render(std::span<float>(samples));
    const auto spans = soundingSpans(samples);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(static_cast<double>(spans[0].end - spans[0].first), kSampleRate * 0.25, 2);
    EXPECT_NEAR(pitch(samples, spans[0], kSampleRate), 800, 0.2);
}

TEST(SequencedSound, TheEditorsToneOffCutsItsTickShort) {
    // 5 ms into the 1/18.2 s tick the next poll's toneOff arrives; what is
    // heard is those 5 ms and the fade.
    SequencedSound sound;
    openingTune(sound);
    toneOff(sound);  // the tune is music: it plays on
    // Rendering the whole tune empties the queue, so the tick below starts at the first sample of
    // its buffer.
    std::vector<float> tune(std::llround(8.175 * kSampleRate));
    sound.render(std::span<float>(tune));
    // The tune has six events, one of them a rest. Each note is silent for the last eighth of its
    // slot, so even the 0.3 s note leaves a gap of 37.5 ms and the five notes stay separate
    // stretches.
    EXPECT_EQ(soundingSpans(tune).size(), 5u);

    beepTick(sound);
    // 100 ms hold the full tick of about 55 ms, so a tick that was not cut would fail the length
    // check.
    std::vector<float> samples(kSampleRate / 10);
    const auto fiveMs = std::span<float>(samples).first(kSampleRate / 200);
    sound.render(fiveMs);
    toneOff(sound);
    sound.render(std::span<float>(samples).subspan(fiveMs.size()));
    const auto spans = soundingSpans(samples);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(static_cast<double>(spans[0].end - spans[0].first),
                (0.005 + ToneSequencer::kRampSeconds) * kSampleRate, 2);
    EXPECT_NEAR(pitch(samples, spans[0], kSampleRate), kTickFrequency, 1);
}

TEST(SequencedSound, TheVolumeScalesEverySampleLinearly) {
    // The same tune at each volume: every sample is the full-volume one
    // times the share, to within the 16-bit rounding.
    auto rendered = [](int volume) {
        // A fresh object for each volume makes every rendering start from the same state, so
        // samples can be compared index by index.
        SequencedSound sound(kSampleRate, 512, volume);
        correctTune(sound);
        beepTick(sound);
        std::vector<std::int16_t> samples(std::llround(1.5 * kSampleRate));
        sound.render(std::span<std::int16_t>(samples));
        return samples;
    };
    const std::vector<std::int16_t> full = rendered(kFullVolume);
    // The largest excursion may be negative, so elements are compared by magnitude and the sign of
    // the one found is dropped afterwards.
    const int fullPeak = std::abs(*std::max_element(
        full.begin(), full.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); }));
    EXPECT_NEAR(fullPeak, 32767 * ToneSequencer::kAmplitude, 0.02 * fullPeak);
    for (int volume : {100, 75, 50, 1, 0}) {
        const std::vector<std::int16_t> scaled = rendered(volume);
        ASSERT_EQ(scaled.size(), full.size());
        int worst = 0;
        int peak = 0;
        for (std::size_t i = 0; i < full.size(); ++i) {
            const double expected = full[i] * volume / 100.0;
            // Rounding up keeps the limit strict: a difference of 1.2 becomes 2 and fails, where
            // truncation would pass it as 1. Half volume of a sample of 101 is 50.5, so 50 and 51
            // both count as 1.
            worst = std::max(worst, static_cast<int>(std::ceil(std::abs(scaled[i] - expected))));
            peak = std::max(peak, std::abs(static_cast<int>(scaled[i])));
        }
        EXPECT_LE(worst, 1) << "volume " << volume;
        EXPECT_NEAR(peak, fullPeak * volume / 100.0, 1) << "volume " << volume;
    }
}

TEST(SequencedSound, TheWarningsBurstsFollowTheOutputsBlocksAndOutlastTheToneOffs) {
    // Two block sizes show that the burst period comes from the output's block and is not a fixed
    // number of samples.
    for (const int block : {480, 512}) {
        SequencedSound sound(kSampleRate, block);
        openingTune(sound);  // background mode, as in the game
        std::vector<float> tune(std::llround(8.175 * kSampleRate));
        sound.render(std::span<float>(tune));
        warningBursts(sound, 0.5);
        std::vector<float> samples(kSampleRate);
        // The last block may be shorter: at 48 kHz, 93 blocks of 512 leave 384 samples.
        for (std::size_t at = 0; at < samples.size(); at += static_cast<std::size_t>(block)) {
            toneOff(sound);  // every poll of the editor
            sound.render(std::span<float>(samples).subspan(
                at, std::min<std::size_t>(static_cast<std::size_t>(block), samples.size() - at)));
        }
        std::vector<std::size_t> restarts;
        // A sample of exactly zero after a non-zero one marks where a burst begins again, so the
        // distance between two marks is the burst period. The scan skips the first samples of the
        // sound.
        for (std::size_t i = 200; i < samples.size(); ++i) {
            if (samples[i] == 0.0f && samples[i - 1] != 0.0f) {
                restarts.push_back(i);
            }
        }
        ASSERT_GE(restarts.size(), 2u) << block;
        EXPECT_EQ(restarts[1] - restarts[0], static_cast<std::size_t>(block));
        const auto spans = soundingSpans(samples);
        // The zeros between bursts are shorter than the gap that splits a stretch, so the warning
        // reads as one. A toneOff that cut it would move its end far before the half second.
        ASSERT_EQ(spans.size(), 1u) << block;
        EXPECT_NEAR(static_cast<double>(spans[0].end), 0.5 * kSampleRate, 50) << block;
    }
}

TEST(SequencedSound, SixteenBitSamplesFollowTheFloatOnesAndClip) {
    const std::vector<float> in = {0.0f, 0.25f, -0.25f, 1.0f, -1.0f, 3.0f, -3.0f};
    std::vector<std::int16_t> out(in.size());
    toPcm16(in, out);
    // 0.25 * 32767 is 8191.75, so 8192 shows rounding rather than truncation. Values beyond full
    // scale stop at 32767 on both sides instead of wrapping.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 8192, -8192, 32767, -32767, 32767, -32767}));
}

}  // namespace
}  // namespace qr
