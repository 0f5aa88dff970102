#include "sound/sequenced_sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qr {

SequencedSound::SequencedSound(int sampleRate, int blockSamples, int volume)
    : sampleRate_(sampleRate), blockSamples_(blockSamples), sequencer_(sampleRate, volume) {}

void SequencedSound::playMusic(std::string_view macro) {
    std::unique_lock lock(mutex_);
    const Music music = parseMusic(macro, state_);
    const std::uint64_t id = sequencer_.queueMusic(music);
    if (id != 0 && !state_.background) {
        waitFor(id, lock);
    }
}

void SequencedSound::playTone(double frequency, double ticks) {
    std::unique_lock lock(mutex_);
    if (ticks == 0) {
        sequencer_.stopTones();
        return;
    }
    if (!(ticks > 0 && ticks <= kMaxToneTicks)) {
        return;
    }
    const std::uint64_t id = sequencer_.queueTone(frequency, ticks / kTicksPerSecond);
    if (id != 0 && !state_.background) {
        waitFor(id, lock);
    }
}

void SequencedSound::playBursts(double frequency, double seconds) {
    std::unique_lock lock(mutex_);
    if (seconds == 0) {
        sequencer_.stopBursts();
        return;
    }
    if (!(seconds > 0 && seconds <= kMaxToneTicks / kTicksPerSecond)) {
        return;
    }
    const std::uint64_t id = sequencer_.queueBursts(frequency, seconds, blockSamples_);
    if (id != 0 && !state_.background) {
        waitFor(id, lock);
    }
}

void SequencedSound::beep() {
    std::unique_lock lock(mutex_);
    const std::uint64_t id = sequencer_.queueTone(kBeepFrequency, kBeepSeconds);
    if (id != 0 && !state_.background) {
        waitFor(id, lock);
    }
}

void SequencedSound::waitFor(std::uint64_t id, std::unique_lock<std::mutex>& lock) {
    // A stalled output must not hang the game: give up a second after the
    // queue should have drained.
    const double seconds = static_cast<double>(sequencer_.queuedSamples()) / sampleRate_ + 1.0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    played_.wait_until(lock, deadline, [&] { return outputStopped_ || sequencer_.finished(id); });
}

void SequencedSound::render(std::span<float> out) {
    {
        std::lock_guard lock(mutex_);
        sequencer_.render(out);
    }
    played_.notify_all();
}

void SequencedSound::render(std::span<std::int16_t> out) {
    float block[512];
    while (!out.empty()) {
        const std::size_t n = std::min(out.size(), std::size(block));
        render(std::span<float>(block, n));
        toPcm16(std::span<const float>(block, n), out.first(n));
        out = out.subspan(n);
    }
}

void SequencedSound::stopWaiting() {
    {
        std::lock_guard lock(mutex_);
        outputStopped_ = true;
    }
    played_.notify_all();
}

std::int64_t SequencedSound::position() const {
    std::lock_guard lock(mutex_);
    return sequencer_.position();
}

bool SequencedSound::busy() const {
    std::lock_guard lock(mutex_);
    return sequencer_.busy();
}

bool SequencedSound::background() const {
    std::lock_guard lock(mutex_);
    return state_.background;
}

void toPcm16(std::span<const float> in, std::span<std::int16_t> out) {
    const std::size_t n = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float v = std::clamp(in[i], -1.0f, 1.0f);
        out[i] = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
    }
}

}  // namespace qr
