#pragma once
// Reading back a WAV file the game wrote, checking its header on the way.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/wav_writer.h"

namespace qr::testing {

inline std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
inline std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

struct WavFile {
    std::string problem;  // empty when the file is a valid 16-bit mono WAV
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

inline WavFile readWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    WavFile wav;
    auto fail = [&](std::string why) {
        wav.problem = why + " (file of " + std::to_string(b.size()) + " bytes)";
        return wav;
    };
    if (b.size() < kWavHeaderBytes) {
        return fail("shorter than a header");
    }
    if (std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVEfmt ", 8) ||
        std::memcmp(&b[36], "data", 4)) {
        return fail("chunk names wrong");
    }
    if (get32(b, 4) != b.size() - 8) {
        return fail("RIFF size " + std::to_string(get32(b, 4)));
    }
    if (get32(b, 40) != b.size() - kWavHeaderBytes) {
        return fail("data size " + std::to_string(get32(b, 40)));
    }
    if (get32(b, 16) != 16 || get16(b, 20) != 1 || get16(b, 22) != 1 || get16(b, 34) != 16 ||
        get16(b, 32) != 2 || get32(b, 28) != 2 * get32(b, 24)) {
        return fail("not 16-bit mono PCM");
    }
    wav.rate = get32(b, 24);
    for (std::size_t at = kWavHeaderBytes; at + 1 < b.size(); at += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(get16(b, at)));
    }
    return wav;
}

}  // namespace qr::testing
