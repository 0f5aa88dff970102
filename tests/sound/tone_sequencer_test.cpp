#include "sound/tone_sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "sound/cues.h"
#include "sound/signal_analysis.h"
#include "sound/sound_device.h"

namespace qr {
namespace {

using testing::pitch;
using testing::soundingSpans;
using testing::Span;

constexpr int kRate = kSampleRate;
constexpr double kTick = 1 / kTicksPerSecond;

struct Heard {  // a stretch of sound as a listener would time it
    double start;
    double length;
    double frequency;
};

std::string describe(const std::vector<Heard>& heard) {
    std::ostringstream out;
    for (const auto& h : heard) {
        out << "  " << h.frequency << " Hz at " << h.start << " for " << h.length << "\n";
    }
    return out.str();
}

std::vector<Heard> listen(const std::vector<float>& samples) {
    std::vector<Heard> heard;
    for (const Span& s : soundingSpans(samples)) {
        heard.push_back({static_cast<double>(s.first) / kRate,
                         static_cast<double>(s.end - s.first) / kRate, pitch(samples, s, kRate)});
    }
    return heard;
}

std::vector<float> render(ToneSequencer& sequencer, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(std::llround(seconds * kRate)));
    sequencer.render(out);
    return out;
}

// Strings queued one behind the other, from the start-up state.
std::vector<float> renderCue(std::vector<std::string_view> strings, double seconds) {
    ToneSequencer sequencer;
    MusicState state;
    for (auto macro : strings) {
        sequencer.queueMusic(parseMusic(macro, state));
    }
    return render(sequencer, seconds);
}

// Edges within two samples (the first sample of a note is its zero phase),
// pitch within 0.05 %.
void expectHeard(const std::vector<Heard>& got, const std::vector<Heard>& want) {
    ASSERT_EQ(got.size(), want.size()) << describe(got);
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("sound " + std::to_string(i) + "\n" + describe(got));
        EXPECT_NEAR(got[i].start, want[i].start, 2.0 / kRate);
        EXPECT_NEAR(got[i].length, want[i].length, 2.0 / kRate);
        EXPECT_NEAR(got[i].frequency, want[i].frequency, want[i].frequency * 5e-4);
    }
}

TEST(ToneSequencer, CuesSoundForSevenEighthsOfEachNoteAtTheirPitch) {
    struct Case {
        const char* name;
        std::vector<std::string_view> strings;
        std::vector<Heard> heard;  // start, sounding length, pitch
    };
    const std::vector<Case> cases = {
        {"titleChime", {kTitleChime}, {{0, 0.2625, 698.4565}, {0.3, 1.640625, 739.9888}}},
        {"correctTune",
         {kCorrectTune},
         {{0, 0.13125, 739.9888},
          {0.15, 0.13125, 587.3295},
          {0.3, 0.13125, 739.9888},
          {0.45, 0.13125, 880},
          {0.6, 0.7, 1174.6591}}},
        {"wrongTune",
         {kWrongTune},
         {{0, 0.41015625, 880}, {0.46875, 0.41015625, 739.9888}, {0.9375, 0.8203125, 440}}},
        // The second string goes on at 0.703125 s, one articulation gap after
        // the first one's last note: one phrase, no pause between the two.
        {"endOfGameTune",
         {kEndOfGameTuneFirst, kEndOfGameTuneSecond},
         {{0, 0.41015625, 880},
          {0.46875, 0.205078125, 1174.6591},
          {0.703125, 0.2625, 1396.9129},
          {1.2375, 0.328125, 1396.9129},
          {1.6125, 0.546875, 1479.9777}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectHeard(listen(renderCue(c.strings, 2.5)), c.heard);
    }
}

TEST(ToneSequencer, OpeningTuneRestsAndEndsOnTime) {
    const auto heard = listen(renderCue({kOpeningTune}, 8.5));
    expectHeard(heard, {{0, 1.640625, 293.6648},
                        {1.875, 1.640625, 440},
                        {3.75, 1.640625, 587.3295},
                        {6.0, 0.2625, 698.4565},
                        {6.3, 1.640625, 739.9888}});
}

TEST(ToneSequencer, ANewCueWaitsBehindWhatIsStillPlaying) {
    ToneSequencer sequencer;
    MusicState state;
    sequencer.queueMusic(parseMusic(kNearMissTune, state));
    render(sequencer, 0.29);  // in the gap after its second note
    sequencer.queueTone(2068, kTick);
    sequencer.queueTone(800, 0.25);  // and a second right behind the first
    const auto rest = render(sequencer, 0.8);
    // Times from 0.29 s: the tune's last note at 0.01, then the two tones as
    // one stretch of sound.
    const auto heard = listen(rest);
    ASSERT_EQ(heard.size(), 2u) << describe(heard);
    expectHeard({heard[0]}, {{0.01, 0.13125, 739.9888}});
    EXPECT_NEAR(heard[1].start, 0.16, 2.0 / kRate);
    EXPECT_NEAR(heard[1].length, kTick + 0.25, 2.0 / kRate);
    EXPECT_FALSE(sequencer.busy());
}

TEST(ToneSequencer, AnIdleQueueStartsACueAtOnce) {
    ToneSequencer sequencer;
    render(sequencer, 1.0);
    sequencer.queueTone(1000, 0.1);
    expectHeard(listen(render(sequencer, 0.2)), {{0, 0.1, 1000}});
}

TEST(ToneSequencer, StoppingCutsTheSoundingToneShort) {
    // The tick warning: a tick cut after 5 ms by the next poll's stop, and
    // one stopped before a single sample was made, which still clicks out a
    // burst just long enough to hear.
    struct Case {
        double playedBeforeStop;
        double heardLength;
    };
    const double fade = ToneSequencer::kRampSeconds;
    for (const Case c :
         {Case{0.005, 0.005 + fade}, Case{0.0, ToneSequencer::kShortestBurstSeconds + fade}}) {
        SCOPED_TRACE(c.playedBeforeStop);
        ToneSequencer sequencer;
        sequencer.queueTone(2068, kTick);
        auto samples = render(sequencer, c.playedBeforeStop);
        sequencer.stopTones();
        const auto after = render(sequencer, 0.1);
        samples.insert(samples.end(), after.begin(), after.end());
        const auto heard = listen(samples);
        ASSERT_EQ(heard.size(), 1u) << describe(heard);
        EXPECT_NEAR(heard[0].length, c.heardLength, 2.0 / kRate);
        EXPECT_FALSE(sequencer.busy());
    }
}

TEST(ToneSequencer, StoppingDropsQueuedTonesButNotMusic) {
    ToneSequencer sequencer;
    MusicState state;
    sequencer.queueTone(2068, kTick);
    sequencer.queueTone(2068, kTick);
    sequencer.queueMusic(parseMusic("T120L4O3P8A", state));
    sequencer.queueTone(2068, kTick);
    auto samples = render(sequencer, 0.010);
    sequencer.stopTones();
    const auto after = render(sequencer, 1.0);
    samples.insert(samples.end(), after.begin(), after.end());
    // The cut tick fades out at 11 ms, and the music (an eighth's rest, then
    // A) moves up behind it; the tones on either side are gone.
    expectHeard(listen(samples), {{0, 0.011, 2068}, {0.261, 0.4375, 440}});

    // Music that is sounding plays on untouched.
    ToneSequencer playing;
    playing.queueMusic(parseMusic("A", state));
    const auto before = render(playing, 0.1);
    playing.stopTones();
    auto rest = render(playing, 0.5);
    rest.insert(rest.begin(), before.begin(), before.end());
    expectHeard(listen(rest), {{0, 0.4375, 440}});
}

// The warning second as the game used to sound it: every pass of its loop
// starts the tick and stops it after its poll, and as each pass spent its
// time waiting for that poll, the output took each block while a tick was
// started and not yet stopped. The bursts the sequencer makes by itself must
// be those samples.
TEST(ToneSequencer, BurstsSoundAsATickStartedAndStoppedOnEveryPass) {
    constexpr std::size_t kBlock = 512;
    constexpr int kBlocks = 94;  // one second
    ToneSequencer passes;
    ToneSequencer bursts;
    bursts.queueBursts(2068, static_cast<double>(kBlocks * kBlock) / kRate, kBlock);
    std::vector<float> byPasses;
    std::vector<float> byBursts;
    std::vector<float> block(kBlock);
    for (int b = 0; b < kBlocks + 2; ++b) {
        const bool warning = b < kBlocks;
        for (int pass = 0; pass < 4 && warning; ++pass) {
            passes.queueTone(2068, kTick);
            passes.stopTones();
        }
        if (warning) {
            passes.queueTone(2068, kTick);  // the pass whose poll the block falls in
        }
        passes.render(block);
        passes.stopTones();
        byPasses.insert(byPasses.end(), block.begin(), block.end());
        bursts.render(block);
        byBursts.insert(byBursts.end(), block.begin(), block.end());
    }
    ASSERT_EQ(byBursts.size(), byPasses.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < byPasses.size(); ++i) {
        if (std::abs(byPasses[i] - byBursts[i]) > 1e-6f && differing++ < 5) {
            ADD_FAILURE() << "sample " << i << ": " << byPasses[i] << " by the passes, "
                          << byBursts[i] << " by the bursts";
        }
    }
    EXPECT_EQ(differing, 0u);

    // As heard: the tone for the whole second at its pitch, started afresh
    // (its wave's first sample, on the edge, is zero) once the first pass's
    // burst is cut, then a fade after every block; silent once the second is over.
    const auto spans = soundingSpans(byBursts, 24);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(static_cast<double>(spans[0].end), kBlocks * kBlock + 48.0, 2);
    EXPECT_NEAR(pitch(byBursts, spans[0], kRate), 2068, 2068 * 0.01);
    std::vector<std::size_t> restarts;
    for (std::size_t i = 1; i < spans[0].end; ++i) {
        if (byBursts[i] == 0.0f) {
            restarts.push_back(i);
        }
    }
    ASSERT_EQ(restarts.size(), static_cast<std::size_t>(kBlocks));
    EXPECT_EQ(restarts[0], 96u + 48u) << "the first pass's burst: 2 ms and the fade";
    for (std::size_t k = 1; k < restarts.size(); ++k) {
        EXPECT_EQ(restarts[k], k * kBlock + 48) << "restart " << k;
    }
    EXPECT_FALSE(bursts.busy());
}

TEST(ToneSequencer, BurstsOutlastTheTonesStopsAndEndWhenStoppedThemselves) {
    ToneSequencer sequencer;
    sequencer.queueBursts(2068, 1.0, 480);
    render(sequencer, 0.1);
    sequencer.stopTones();  // the polls' stops belong to the sound
    auto more = render(sequencer, 0.1);
    ASSERT_EQ(soundingSpans(more, 24).size(), 1u);
    EXPECT_EQ(soundingSpans(more, 24)[0].end, more.size()) << "sounding on";
    sequencer.stopBursts();  // the entry ended
    more = render(sequencer, 0.5);
    const auto tail = soundingSpans(more, 24);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_NEAR(static_cast<double>(tail[0].end), ToneSequencer::kRampSeconds * kRate, 2)
        << "only the fade is left";
    EXPECT_FALSE(sequencer.busy());
}

TEST(ToneSequencer, NoteEdgesFadeInsteadOfClicking) {
    ToneSequencer sequencer;
    sequencer.queueTone(440, 0.1);
    const auto samples = render(sequencer, 0.1);
    const std::size_t fade = std::llround(ToneSequencer::kRampSeconds * kRate);
    auto peak = [&](std::size_t from, std::size_t to) {
        float most = 0;
        for (std::size_t i = from; i < to; ++i) {
            most = std::max(most, std::abs(samples[i]));
        }
        return most;
    };
    EXPECT_LT(peak(0, fade / 4), ToneSequencer::kAmplitude / 4);
    EXPECT_LT(peak(samples.size() - fade / 4, samples.size()), ToneSequencer::kAmplitude / 4);
    EXPECT_NEAR(peak(fade, samples.size() - fade), ToneSequencer::kAmplitude,
                ToneSequencer::kAmplitude * 0.1);
}

TEST(ToneSequencer, PitchIsExactEvenWhenThePeriodIsNoWholeNumberOfSamples) {
    // 2068 Hz is 23.2 samples a period: rounding the period would give
    // 2086.96 Hz; the phase accumulator keeps it.
    ToneSequencer sequencer;
    sequencer.queueTone(2068, 0.5);
    const auto samples = render(sequencer, 0.5);
    const auto spans = soundingSpans(samples);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(pitch(samples, spans[0], kRate), 2068, 0.2);
}

TEST(ToneSequencer, RefusesWhatItCannotPlay) {
    ToneSequencer sequencer;
    EXPECT_EQ(sequencer.queueTone(0, 1), 0u);
    EXPECT_EQ(sequencer.queueTone(-440, 1), 0u);
    EXPECT_EQ(sequencer.queueTone(std::nan(""), 1), 0u);
    EXPECT_EQ(sequencer.queueTone(440, 0), 0u);
    EXPECT_EQ(sequencer.queueMusic({}), 0u);
    EXPECT_FALSE(sequencer.busy());

    // A full queue drops the newcomer and keeps what it holds.
    for (std::size_t i = 0; i < ToneSequencer::kMaxQueued; ++i) {
        ASSERT_NE(sequencer.queueTone(440, 0.001), 0u);
    }
    EXPECT_EQ(sequencer.queueTone(440, 0.001), 0u);
    EXPECT_EQ(sequencer.queuedSamples(),
              static_cast<std::int64_t>(ToneSequencer::kMaxQueued) * kRate / 1000);

    // Above what the rate can carry: silent, but it keeps its time.
    ToneSequencer high;
    high.queueTone(30000, 0.01);
    high.queueTone(1000, 0.01);
    expectHeard(listen(render(high, 0.03)), {{0.01, 0.01, 1000}});
}

}  // namespace
}  // namespace qr
