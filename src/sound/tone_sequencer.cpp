#include "sound/tone_sequencer.h"

#include <algorithm>
#include <cmath>

namespace qr {
namespace {

// Softens a step of the square wave at phase t (cycles) so the edges do not
// alias into audible whistles at high pitches.
double polyBlep(double t, double step) {
    if (t < step) {
        const double x = t / step;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - step) {
        const double x = (t - 1.0) / step;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

}  // namespace

ToneSequencer::ToneSequencer(int sampleRate, int volume)
    : rate_(sampleRate),
      peak_(static_cast<double>(kAmplitude) * std::clamp(volume, 0, kFullVolume) / kFullVolume),
      ramp_(std::max<std::int64_t>(1, samples(kRampSeconds))),
      shortestBurst_(samples(kShortestBurstSeconds)) {}

std::int64_t ToneSequencer::samples(double seconds) const {
    return std::llround(seconds * rate_);
}

std::uint64_t ToneSequencer::queueMusic(const Music& music) {
    Cue cue{0, Kind::kMusic, {}, samples(music.length)};
    for (const auto& event : music.events) {
        if (event.frequency > 0 && event.sounding > 0) {
            // Edges come from the absolute times, so rounding never drifts.
            cue.segments.push_back(
                {samples(event.start), samples(event.start + event.sounding), event.frequency});
        }
    }
    return push(std::move(cue));
}

std::uint64_t ToneSequencer::queueTone(double frequency, double seconds) {
    const std::int64_t length = samples(seconds);
    if (!(frequency > 0) || !std::isfinite(frequency) || length <= 0) {
        return 0;
    }
    return push({0, Kind::kTone, {{0, length, frequency}}, length});
}

std::uint64_t ToneSequencer::queueBursts(double frequency, double seconds, std::int64_t period) {
    const std::int64_t length = samples(seconds);
    if (!(frequency > 0) || !std::isfinite(frequency) || length <= 0 ||
        period <= shortestBurst_ + 2 * ramp_) {
        return 0;
    }
    // The first pass's tick is stopped before the output takes a block, as
    // short as a stopped tone can be. From then on each tick is stopped
    // right after the block it started in has been taken, and fades out
    // while the next, queued behind it, waits to start; the last is stopped
    // as the time is up.
    Cue cue{0, Kind::kBursts, {}, length + ramp_};
    const std::int64_t first = std::min(shortestBurst_, length) + ramp_;
    cue.segments.push_back({0, first, frequency});
    for (std::int64_t block = 0; block * period < length; ++block) {
        const std::int64_t start = block == 0 ? first : block * period + ramp_;
        const std::int64_t end = std::min((block + 1) * period, length) + ramp_;
        if (start < end) {
            cue.segments.push_back({start, end, frequency});
        }
    }
    return push(std::move(cue));
}

std::uint64_t ToneSequencer::push(Cue cue) {
    if (queue_.size() >= kMaxQueued || cue.length <= 0) {
        return 0;
    }
    cue.id = nextId_++;
    queue_.push_back(std::move(cue));
    if (queue_.size() == 1) {
        headStart_ = now_;
        startHead();
    }
    return queue_.back().id;
}

void ToneSequencer::stopTones() {
    stop(Kind::kTone);
}

void ToneSequencer::stopBursts() {
    stop(Kind::kBursts);
}

void ToneSequencer::stop(Kind kind) {
    if (queue_.empty()) {
        return;
    }
    // Only the head can have started; later cues of the kind are simply dropped.
    auto later = std::remove_if(queue_.begin() + 1, queue_.end(),
                                [kind](const Cue& cue) { return cue.kind == kind; });
    queue_.erase(later, queue_.end());
    Cue& head = queue_.front();
    if (head.kind == kind) {
        const std::int64_t cut = std::max(now_ - headStart_, shortestBurst_);
        if (head.cut < 0 || cut < head.cut) {
            head.cut = cut;
        }
        head.length = std::min(head.length, head.cut + ramp_);
    }
}

std::int64_t ToneSequencer::queuedSamples() const {
    std::int64_t total = queue_.empty() ? 0 : headStart_ - now_;
    for (const auto& cue : queue_) {
        total += cue.length;
    }
    return total;
}

void ToneSequencer::startHead() {
    segment_ = 0;
    phase_ = 0;
}

void ToneSequencer::render(std::span<float> out) {
    for (float& sample : out) {
        sample = next();
    }
}

float ToneSequencer::next() {
    while (!queue_.empty() && now_ >= headStart_ + queue_.front().length) {
        headStart_ += queue_.front().length;
        queue_.pop_front();
        startHead();
    }
    const std::int64_t at = now_ - headStart_;
    ++now_;
    if (queue_.empty()) {
        return 0.0f;
    }
    const Cue& cue = queue_.front();
    while (segment_ < cue.segments.size() && at >= cue.segments[segment_].end) {
        ++segment_;
        phase_ = 0;
    }
    if (segment_ >= cue.segments.size() || at < cue.segments[segment_].start) {
        return 0.0f;
    }
    const Segment& s = cue.segments[segment_];
    const double step = s.frequency / rate_;
    if (step >= 0.5) {
        return 0.0f;  // above what the rate can carry: silent, but keeps its time
    }
    // Each sample covers [at, at + 1): fade in from the start and out to the
    // end (or from a cut), meeting in a triangle when a note is shorter.
    // Sample counts stay far below 2^53, so they are exact as doubles.
    const double ramp = static_cast<double>(ramp_);
    const auto asDouble = [](std::int64_t count) { return static_cast<double>(count); };
    double gain =
        std::min({1.0, (asDouble(at - s.start) + 0.5) / ramp, (asDouble(s.end - at) - 0.5) / ramp});
    if (cue.cut >= 0) {
        gain = std::min(gain, (asDouble(cue.cut + ramp_ - at) - 0.5) / ramp);
    }
    if (gain <= 0) {
        return 0.0f;
    }
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    value += polyBlep(phase_, step);
    value -= polyBlep(std::fmod(phase_ + 0.5, 1.0), step);
    phase_ += step;
    if (phase_ >= 1.0) {
        phase_ -= 1.0;
    }
    return static_cast<float>(value * gain * peak_);
}

}  // namespace qr
