#include "sound/music.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace qr {
namespace {

constexpr int kMinTempo = 32;
constexpr int kMaxTempo = 255;
constexpr int kMinLength = 1;
constexpr int kMaxLength = 64;
constexpr int kMaxOctave = 6;
// Semitones of C D E F G A B from C.
constexpr int kNoteSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // indexed from 'A'

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool done() const { return at_ >= text_.size(); }
    char next() { return text_[at_++]; }
    bool take(char c) {
        if (!done() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool digitAhead() const { return !done() && text_[at_] >= '0' && text_[at_] <= '9'; }
    // The digits ahead as a number; a run too long for any command reads as
    // out of range rather than overflowing.
    std::optional<long> number() {
        if (!digitAhead()) {
            return std::nullopt;
        }
        long value = 0;
        while (digitAhead()) {
            value = std::min(value * 10 + (text_[at_++] - '0'), 100000L);
        }
        return value;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

bool inRange(std::optional<long> n, int low, int high) {
    return n && *n >= low && *n <= high;
}

// The commands that set a value of the state for the notes after them.
struct Setting {
    char command;
    int low;
    int high;
    int MusicState::*value;
};
constexpr Setting kSettings[] = {
    {'T', kMinTempo, kMaxTempo, &MusicState::tempo},
    {'L', kMinLength, kMaxLength, &MusicState::length},
    {'O', 0, kMaxOctave, &MusicState::octave},
};

// A note or rest of length 1/n, starting where the music so far ends.
void append(Music& music, const MusicState& state, double frequency, int n) {
    const double slot = noteSeconds(n, state.tempo);
    const double sounding = frequency > 0 ? slot * 7.0 / 8.0 : 0.0;
    music.events.push_back({frequency, music.length, sounding, slot});
    music.length += slot;
}

// The length of a note: its own, or the default when it gives none. A note
// with a bad length has none at all: it is dropped, not guessed at.
std::optional<int> noteLength(Reader& in, const MusicState& state) {
    if (!in.digitAhead()) {
        return state.length;
    }
    const std::optional<long> own = in.number();
    if (!inRange(own, kMinLength, kMaxLength)) {
        return std::nullopt;
    }
    return static_cast<int>(*own);
}

// One command, its letter already read.
void readCommand(char command, Reader& in, Music& music, MusicState& state) {
    if (command == 'M') {
        if (in.take('B')) {
            state.background = true;
        } else if (in.take('F')) {
            state.background = false;
        }
        return;
    }
    for (const Setting& setting : kSettings) {
        if (command == setting.command) {
            if (const auto n = in.number(); inRange(n, setting.low, setting.high)) {
                state.*setting.value = static_cast<int>(*n);
            }
            return;
        }
    }
    if (command == 'P') {
        if (const auto n = in.number(); inRange(n, kMinLength, kMaxLength)) {
            append(music, state, 0.0, static_cast<int>(*n));
        }
        return;
    }
    if (command >= 'A' && command <= 'G') {
        const int semitone = kNoteSemitone[command - 'A'] + (in.take('#') ? 1 : 0);
        if (const std::optional<int> n = noteLength(in, state)) {
            append(music, state, noteFrequency(state.octave, semitone), *n);
        }
    }
    // Anything else is not part of the notation.
}

}  // namespace

double noteFrequency(int octave, int semitone) {
    return 440.0 * std::exp2((octave - 3) + (semitone - 9) / 12.0);
}

double noteSeconds(int n, int tempo) {
    return 240.0 / (static_cast<double>(n) * tempo);
}

Music parseMusic(std::string_view macro, MusicState& state) {
    Music music;
    Reader in(macro);
    while (!in.done()) {
        readCommand(in.next(), in, music, state);
    }
    return music;
}

}  // namespace qr
