// Any bytes a terminal may send, read as the console reads them: no crash;
// every key is one the game understands; and whatever came before, once the
// input has paused, a byte that cannot be UTF-8 followed by "AB" and Enter
// gives exactly those three keys, so no byte ever swallows the keys after it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/platform/key_decoder.h"

namespace {

// Bytes that are not UTF-8 where they stand, whatever came before: bytes
// that start no character, and lead bytes whose character the next byte
// breaks off. (A continuation byte could finish a character left open.)
constexpr std::uint8_t kBadBytes[] = {0xC0, 0xC1, 0xC3, 0xE2, 0xF1, 0xF5, 0xFF};

bool wellFormed(const std::string& key) {
    return (key.size() == 1 && key[0] != '\0') || (key.size() == 2 && key[0] == '\0');
}

void feedBytes(qr::KeyDecoder& decoder, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        decoder.feed(qr::TerminalKey{false, data[i]});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte chooses the terminal's erase byte and the bad byte.
    qr::KeyDecoder decoder((data[0] & 1) ? 8 : 127);
    const std::uint8_t bad = kBadBytes[(data[0] >> 1) % std::size(kBadBytes)];
    feedBytes(decoder, data + 1, size - 1);
    decoder.idle();
    while (decoder.hasKey()) {
        if (!wellFormed(decoder.takeKey())) {
            std::abort();
        }
    }
    const std::uint8_t tail[] = {bad, 'A', 'B', '\r'};
    feedBytes(decoder, tail, sizeof tail);
    std::vector<std::string> keys;
    while (decoder.hasKey()) {
        keys.push_back(decoder.takeKey());
    }
    if (keys != std::vector<std::string>{"A", "B", "\r"} || decoder.midSequence()) {
        std::abort();
    }
    return 0;
}
