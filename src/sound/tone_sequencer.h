#pragma once
// The background queue of the tone generator and its square-wave synthesis,
// in samples: fed with tunes and tones, asked for the next block of samples.
// Pure and single-threaded; the sound devices put a lock around it.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "sound/music.h"

namespace qr {

inline constexpr int kSampleRate = 48000;
// Volume in per cent of the full level; the amplitude follows it linearly.
inline constexpr int kFullVolume = 100;

class ToneSequencer {
  public:
    // Peak level of the square wave at full volume, a modest share of full
    // scale.
    static constexpr float kAmplitude = 0.25f;
    // Fade at every note edge, so notes start and stop without a click.
    static constexpr double kRampSeconds = 0.001;
    // A tone stopped at once still sounds this long (plus its fade), so a
    // tick cut by the very next request is heard as a short burst.
    static constexpr double kShortestBurstSeconds = 0.002;
    // Cues beyond this are dropped rather than waited for; no cue holds more
    // than six notes and the game's ticks are spaced by its pauses.
    static constexpr std::size_t kMaxQueued = 128;

    // volume: 0 (silence) to kFullVolume; beyond is taken as the nearest end.
    explicit ToneSequencer(int sampleRate = kSampleRate, int volume = kFullVolume);

    // Both queue behind everything still queued and return an id for
    // finished(), or 0 when nothing was queued (queue full, nothing to play).
    std::uint64_t queueMusic(const Music& music);
    std::uint64_t queueTone(double frequency, double seconds);
    // The tone for the given time, started afresh every period samples: the
    // sound of a loop that starts a tone on every pass and stops it after
    // every poll, when the output takes a block (period samples) while a pass
    // waits for its poll. Each start plays until the stop after the next
    // block, so the bursts join with a fade out and in between them.
    std::uint64_t queueBursts(double frequency, double seconds, std::int64_t period);
    // Cuts the tone that is sounding and drops the tones still waiting;
    // music and bursts are left alone and what was queued behind the tones
    // moves up.
    void stopTones();
    // The same for bursts: those sounding end now, those waiting are dropped.
    void stopBursts();

    void render(std::span<float> out);

    int sampleRate() const { return rate_; }
    std::int64_t position() const { return now_; }  // samples rendered so far
    bool busy() const { return !queue_.empty(); }
    bool finished(std::uint64_t id) const { return queue_.empty() || queue_.front().id > id; }
    // Samples until everything queued has played.
    std::int64_t queuedSamples() const;

  private:
    struct Segment {  // a sounding stretch, in samples from its cue's start
        std::int64_t start;
        std::int64_t end;
        double frequency;
    };
    enum class Kind { kMusic, kTone, kBursts };
    struct Cue {
        std::uint64_t id;
        Kind kind;
        std::vector<Segment> segments;
        std::int64_t length;
        std::int64_t cut = -1;  // where a stopped tone starts to fade out
    };

    std::int64_t samples(double seconds) const;
    std::uint64_t push(Cue cue);
    void stop(Kind kind);
    void startHead();
    float next();

    int rate_;
    double peak_;  // kAmplitude scaled by the volume
    std::int64_t ramp_;
    std::int64_t shortestBurst_;
    std::deque<Cue> queue_;
    std::uint64_t nextId_ = 1;
    std::int64_t now_ = 0;
    std::int64_t headStart_ = 0;  // the sample at which queue_.front() began
    std::size_t segment_ = 0;     // the head's current or next segment
    double phase_ = 0;            // of the square wave, in cycles, 0 to 1
};

}  // namespace qr
