#include "sound/wav_sound.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace qr {

std::unique_ptr<WavFileSound> WavFileSound::open(const std::string& path, std::string& error,
                                                 int volume, int sampleRate) {
    std::unique_ptr<WavFileSound> device(new WavFileSound(sampleRate, volume));
    if (!device->writer_.open(path, sampleRate, error)) {
        return nullptr;
    }
    device->thread_ = std::thread([raw = device.get()] { raw->run(); });
    return device;
}

WavFileSound::~WavFileSound() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    sound().stopWaiting();
    writer_.close();
}

void WavFileSound::run() {
    using Clock = std::chrono::steady_clock;
    const int rate = sound().sampleRate();
    std::vector<std::int16_t> block(kBlockSamples);
    auto start = Clock::now();
    std::int64_t written = 0;  // samples since start
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto due =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                        static_cast<double>(written + kBlockSamples) / rate));
        if (wake_.wait_until(lock, due, [&] { return stopping_; })) {
            break;
        }
        // After a long stall (the process stopped, say) start the timeline
        // afresh instead of writing the missed time in one burst.
        if (Clock::now() - due > std::chrono::seconds(1)) {
            start = Clock::now();
            written = 0;
        }
        lock.unlock();
        sound().render(std::span<std::int16_t>(block));
        writer_.write(block);  // a full disk ends the file, not the game
        lock.lock();
        written += kBlockSamples;
    }
}

}  // namespace qr
