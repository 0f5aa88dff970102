// Any run of terminal events (curses key codes and bytes) through the key
// decoder: no crash, and every key it gives is one the game understands
// (one byte, or a zero and a scan code).
#include <cstdint>
#include <cstdlib>

#include "screen/platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    qr::KeyDecoder decoder((data[0] & 1) ? 8 : 127);
    for (std::size_t i = 1; i + 2 < size; i += 3) {
        qr::TerminalKey key;
        key.isKeyCode = (data[i] & 0x80) != 0;
        key.value =
            static_cast<std::uint32_t>(((data[i] & 0x7F) << 16) | (data[i + 1] << 8) | data[i + 2]);
        // Curses gives key codes up to 0777 and bytes otherwise.
        key.value &= key.isKeyCode ? 0x1FF : 0xFF;
        decoder.feed(key);
        if ((data[i] & 0x40) != 0) {
            decoder.idle();
        }
        while (decoder.hasKey()) {
            const std::string got = decoder.takeKey();
            const bool one = got.size() == 1 && got[0] != '\0';
            const bool extended = got.size() == 2 && got[0] == '\0';
            if (!one && !extended) {
                std::abort();
            }
        }
    }
    return 0;
}
