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

}  // namespace

double noteFrequency(int octave, int semitone) {
    return 440.0 * std::exp2((octave - 3) + (semitone - 9) / 12.0);
}

double noteSeconds(int n, int tempo) {
    return 240.0 / (static_cast<double>(n) * tempo);
}

Music parseMusic(std::string_view macro, MusicState& state) {
    Music music;
    auto add = [&](double frequency, int n) {
        const double slot = noteSeconds(n, state.tempo);
        const double sounding = frequency > 0 ? slot * 7.0 / 8.0 : 0.0;
        music.events.push_back({frequency, music.length, sounding, slot});
        music.length += slot;
    };

    Reader in(macro);
    while (!in.done()) {
        const char command = in.next();
        switch (command) {
            case 'M':
                if (in.take('B')) {
                    state.background = true;
                } else if (in.take('F')) {
                    state.background = false;
                }
                break;
            case 'T':
                if (auto n = in.number(); inRange(n, kMinTempo, kMaxTempo)) {
                    state.tempo = static_cast<int>(*n);
                }
                break;
            case 'L':
                if (auto n = in.number(); inRange(n, kMinLength, kMaxLength)) {
                    state.length = static_cast<int>(*n);
                }
                break;
            case 'O':
                if (auto n = in.number(); inRange(n, 0, kMaxOctave)) {
                    state.octave = static_cast<int>(*n);
                }
                break;
            case 'P':
                if (auto n = in.number(); inRange(n, kMinLength, kMaxLength)) {
                    add(0.0, static_cast<int>(*n));
                }
                break;
            case 'A':
            case 'B':
            case 'C':
            case 'D':
            case 'E':
            case 'F':
            case 'G': {
                const int semitone = kNoteSemitone[command - 'A'] + (in.take('#') ? 1 : 0);
                int n = state.length;
                if (in.digitAhead()) {
                    const auto own = in.number();
                    if (!inRange(own, kMinLength, kMaxLength)) {
                        break;  // a note with a bad length is dropped, not guessed at
                    }
                    n = static_cast<int>(*own);
                }
                add(noteFrequency(state.octave, semitone), n);
                break;
            }
            default:
                break;  // not part of the notation
        }
    }
    return music;
}

}  // namespace qr
