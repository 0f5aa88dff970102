// Any string given to the music-macro reader: it must never crash, and what
// it gives back must be playable (finite, non-negative times in order).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sound/music.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qr::MusicState state;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // Several strings in a row, as the game plays them, split at newlines.
    while (!all.empty()) {
        const auto end = all.find('\n');
        const auto macro = all.substr(0, end);
        const qr::Music music = qr::parseMusic(macro, state);
        double at = 0;
        for (const auto& event : music.events) {
            if (!std::isfinite(event.start) || !std::isfinite(event.length) ||
                event.start + 1e-9 < at || event.sounding < 0 || event.sounding > event.length ||
                event.frequency < 0) {
                std::abort();
            }
            at = event.start + event.length;
        }
        if (state.tempo < 32 || state.tempo > 255 || state.length < 1 || state.length > 64 ||
            state.octave < 0 || state.octave > 6) {
            std::abort();
        }
        if (end == std::string_view::npos) {
            break;
        }
        all.remove_prefix(end + 1);
    }
    return 0;
}
