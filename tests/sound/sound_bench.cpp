// Figures for the sound output, printed, not asserted: how long a cue takes
// from the request to its first sample in SDL's buffer, and how much CPU the
// audio thread uses while a tune plays. Uses SDL's dummy driver unless
// SDL_AUDIODRIVER says otherwise.
//   sound_bench [trials]

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sound/cues.h"
#include "sound/platform/sdl_sound.h"
#include "sound/sequenced_sound.h"
#include "sound/wav_sound.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The clock belongs to the calling thread, so the audio thread's time can be read this way only
// from inside its callback, which passes it on through Probe.
double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// User plus system time of all threads, so it includes work done outside the render callback.
double processCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct Probe {  // written on the audio thread, read on this one
    std::atomic<bool> armed = false;
    std::atomic<long long> firstSampleAt = 0;  // steady clock ticks
    std::atomic<double> renderCpu = 0;
    std::atomic<double> threadCpuNow = 0;
    std::atomic<long> callbacks = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number; the lower limit of 1 keeps the delay list from
    // being empty when its front and back are printed.
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // Must come before the device is opened, as SDL reads the variable when its audio starts.
    // Setting it in either case also gives the printf below a string to show.
    setenv("SDL_AUDIODRIVER", getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "dummy", 1);

    std::string reason;
    auto output = qr::SdlAudioOutput::open(reason);
    if (!output) {
        std::printf("no SDL audio device: %s\n", reason.c_str());
        return 1;
    }
    qr::SequencedSound sound(output->sampleRate());
    Probe probe;
    output->start([&](std::span<std::int16_t> out) {
        const double before = threadCpu();
        sound.render(out);
        // Silence is rendered as zeros, so the first non-zero sample after arming belongs to the
        // requested note.
        if (probe.armed && std::any_of(out.begin(), out.end(), [](auto s) { return s != 0; })) {
            // The time is stored before armed is cleared, because the main thread reads it as soon
            // as it sees the flag drop.
            probe.firstSampleAt = Clock::now().time_since_epoch().count();
            probe.armed = false;
        }
        const double after = threadCpu();
        // A separate load and store is enough here, since the callback is the sole writer.
        probe.renderCpu = probe.renderCpu + (after - before);
        probe.threadCpuNow = after;
        probe.callbacks++;
    });
    // In background mode playMusic returns at once; in foreground the trials would wait inside the
    // call.
    sound.playMusic("MB");
    std::printf("driver %s, %d Hz, buffer %d samples (%.1f ms)\n", getenv("SDL_AUDIODRIVER"),
                output->sampleRate(), qr::SdlAudioOutput::kBufferSamples,
                1000.0 * qr::SdlAudioOutput::kBufferSamples / output->sampleRate());

    // Delay from the request to the first sample handed to SDL.
    std::vector<double> delays;
    for (int i = 0; i < trials; ++i) {
        // Pauses of 0 to about 31.7 ms make requests fall at different points of the buffer cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(7919 * (i % 5)));  // vary the phase
        // Armed before the request, so the callback cannot deliver the note's first sample
        // unnoticed.
        probe.armed = true;
        const auto asked = Clock::now();
        // A 64th at tempo 255 takes 240 / (64 * 255) s, about 14.7 ms, which keeps the trials
        // short.
        sound.playMusic("T255L64O4A");
        // The callback takes the time stamp, so this polling interval adds nothing to the measured
        // delay.
        while (probe.armed) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        delays.push_back(
            seconds(Clock::duration(probe.firstSampleAt.load()) - asked.time_since_epoch()));
        // The queue must be empty before the next trial, or its note would wait behind this one
        // and the delay would include that.
        while (sound.busy()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::sort(delays.begin(), delays.end());
    double sum = 0;
    for (double d : delays) {
        sum += d;
    }
    std::printf(
        "request to first sample in SDL's buffer over %d cues: min %.2f ms, mean %.2f ms, "
        "median %.2f ms, max %.2f ms\n",
        trials, 1000 * delays.front(), 1000 * sum / trials, 1000 * delays[delays.size() / 2],
        1000 * delays.back());

    // CPU of the audio thread while the opening tune plays.
    const double renderBefore = probe.renderCpu;
    // The callback updates these totals once per block, so both ends of the measurement can lag by
    // up to a block.
    const double threadBefore = probe.threadCpuNow;
    const double processBefore = processCpu();
    const auto start = Clock::now();
    qr::openingTune(sound);
    while (sound.busy()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double wall = seconds(Clock::now() - start);
    std::printf(
        "opening tune, %.3f s: audio thread CPU %.3f %% (our rendering %.3f %%), "
        "whole process %.3f %%\n",
        wall, 100 * (probe.threadCpuNow - threadBefore) / wall,
        100 * (probe.renderCpu - renderBefore) / wall, 100 * (processCpu() - processBefore) / wall);
    // Stops the callback while the sound and probe it refers to still exist: output was declared
    // before them and would otherwise be destroyed after them. It also keeps SDL's thread out of
    // the next figure.
    output.reset();

    // The WAV file output's thread, alone in the process.
    const auto path = std::filesystem::temp_directory_path() / "quizroom-bench.wav";
    std::string error;
    auto file = qr::WavFileSound::open(path, error);
    if (!file) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    const double fileBefore = processCpu();
    const auto fileStart = Clock::now();
    qr::titleChime(*file);
    // Longer than the chime's 2.175 s, so all of it falls within the measurement.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    const double fileWall = seconds(Clock::now() - fileStart);
    std::printf("title chime to a WAV file, %.3f s: process CPU %.3f %%\n", fileWall,
                100 * (processCpu() - fileBefore) / fileWall);
    file.reset();
    std::filesystem::remove(path);
    return 0;
}
