// The warning second of a timed answer as a WAV file holds it: the longest
// stretch of the tick's pitch, cut into bursts where its loudness dips below
// half (each time the tick starts afresh), with the bursts' number, length
// and spacing, the share of the time they sound loud (duty) and the pitch.
// For comparing the warning of one build with another's;
// bench/warning_sound.sh records such a file.
//
//   wav_bursts FILE.wav

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Wav {
    int rate = 0;
    std::vector<float> samples;
};

std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// 16-bit mono PCM; the data run to the end of the file, whatever its header
// says (a game ended by a signal may not have updated it).
bool readWav(const char* path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = little(bytes, at + 4, 4);
        if (id == "fmt ") {
            wav.rate = static_cast<int>(little(bytes, at + 12, 4));
        } else if (id == "data") {
            for (std::size_t i = at + 8; i + 1 < bytes.size(); i += 2) {
                const auto value = static_cast<std::int16_t>(little(bytes, i, 2));
                wav.samples.push_back(static_cast<float>(value) / 32768.0f);
            }
            return wav.rate > 0;
        }
        at += 8 + size;
    }
    return false;
}

struct Burst {
    std::size_t first;
    std::size_t end;
};

// Stretches of sound; silences shorter than a millisecond do not split one.
std::vector<Burst> stretches(const std::vector<float>& s, int rate) {
    std::vector<Burst> out;
    const auto gap = static_cast<std::size_t>(rate / 1000);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) < 1e-4f) {
            continue;
        }
        if (!out.empty() && i - out.back().end < gap) {
            out.back().end = i + 1;
        } else {
            out.push_back({i, i + 1});
        }
    }
    return out;
}

// The pitch from the rising zero crossings within a stretch.
double pitch(const std::vector<float>& s, const Burst& b, int rate, int& cycles) {
    double first = -1;
    double last = -1;
    cycles = 0;
    for (std::size_t i = b.first + 1; i < b.end; ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            first = first < 0 ? at : first;
            last = at;
            ++cycles;
        }
    }
    return cycles < 2 ? 0 : (cycles - 1) * rate / (last - first);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wav_bursts FILE.wav\n");
        return 2;
    }
    Wav wav;
    if (!readWav(argv[1], wav)) {
        std::fprintf(stderr, "wav_bursts: %s is no 16-bit PCM WAV file\n", argv[1]);
        return 1;
    }
    const std::vector<Burst> all = stretches(wav.samples, wav.rate);
    // The warning: the longest stretch at the tick's pitch.
    const Burst* warning = nullptr;
    for (const Burst& b : all) {
        int cycles = 0;
        const double p = pitch(wav.samples, b, wav.rate, cycles);
        if (p > 2000 && p < 2150 &&
            (warning == nullptr || b.end - b.first > warning->end - warning->first)) {
            warning = &b;
        }
    }
    if (warning == nullptr) {
        std::printf("%s: no stretch at the tick's pitch\n", argv[1]);
        return 1;
    }
    // Its loudness, the peak over about one period of the tone, and the
    // bursts where that stays above half the stretch's peak.
    const std::size_t window = static_cast<std::size_t>(wav.rate / 2068.0 / 2) + 1;
    std::vector<float> loudness(warning->end - warning->first);
    float peak = 0;
    for (std::size_t i = 0; i < loudness.size(); ++i) {
        const std::size_t at = warning->first + i;
        const std::size_t from = at >= window ? at - window : 0;
        const std::size_t to = std::min(at + window + 1, wav.samples.size());
        for (std::size_t j = from; j < to; ++j) {
            loudness[i] = std::max(loudness[i], std::abs(wav.samples[j]));
        }
        peak = std::max(peak, loudness[i]);
    }
    std::vector<Burst> bursts;
    for (std::size_t i = 0; i < loudness.size(); ++i) {
        if (loudness[i] < peak / 2) {
            continue;
        }
        if (!bursts.empty() && bursts.back().end == warning->first + i) {
            ++bursts.back().end;
        } else {
            bursts.push_back({warning->first + i, warning->first + i + 1});
        }
    }
    const double ms = wav.rate / 1000.0;
    double loud = 0;
    double shortest = 1e9;
    double longest = 0;
    for (const Burst& b : bursts) {
        const double length = static_cast<double>(b.end - b.first);
        loud += length;
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    // Within each burst alone: a tone started afresh breaks the wave.
    double weighted = 0;
    int allCycles = 0;
    for (const Burst& b : bursts) {
        int cycles = 0;
        const double p = pitch(wav.samples, b, wav.rate, cycles);
        if (cycles >= 2) {
            weighted += p * (cycles - 1);
            allCycles += cycles - 1;
        }
    }
    const double tone = allCycles > 0 ? weighted / allCycles : 0.0;
    const double span = static_cast<double>(warning->end - warning->first);
    std::printf("%s: %d Hz; the warning sounds from %.3f s for %.3f s\n", argv[1], wav.rate,
                static_cast<double>(warning->first) / wav.rate, span / wav.rate);
    std::printf("  bursts          %zu, %.1f a second\n", bursts.size(),
                bursts.size() > 1
                    ? static_cast<double>(bursts.size() - 1) * wav.rate /
                          static_cast<double>(bursts.back().first - bursts.front().first)
                    : 0.0);
    std::printf("  burst length    %.2f ms mean, %.2f to %.2f ms, loud above half the peak\n",
                loud / static_cast<double>(bursts.size()) / ms, shortest / ms, longest / ms);
    std::printf("  duty            %.1f %% of the warning loud\n", 100 * loud / span);
    std::printf("  pitch           %.1f Hz\n", tone);
    return 0;
}
