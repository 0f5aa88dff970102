#pragma once
// The music-macro notation the game's tunes are written in, turned into
// timed notes. Pure: no device, no clock; the tone sequencer plays the result.

#include <string_view>
#include <vector>

namespace qr {

// What one string leaves behind for the next: tempo, default length, octave
// and mode stay in force until a string changes them.
struct MusicState {
    int tempo = 120;          // quarter notes per minute, 32 to 255
    int length = 4;           // default note length 1/n, 1 to 64
    int octave = 4;           // 0 to 6; octave 3 starts at middle C
    bool background = false;  // MB; MF (the start-up mode) waits for the music
};

// One note or rest. Times in seconds from the start of its string.
struct MusicEvent {
    double frequency = 0;  // 0 for a rest
    double start = 0;
    double sounding = 0;  // 7/8 of the slot for a note, 0 for a rest
    double length = 0;    // the whole slot, up to the next event
};

struct Music {
    std::vector<MusicEvent> events;
    double length = 0;  // the sum of the slots: where a following string starts
};

// Reads one string, updating state as its commands say. A command outside the
// notation (an unknown character, a missing number, a number out of range)
// is skipped as a whole and the rest of the string still plays.
Music parseMusic(std::string_view macro, MusicState& state);

// Equal temperament with A of octave 3 at 440 Hz; semitone 0 is C, 11 is B
// (12, a B sharp, is the next octave's C).
double noteFrequency(int octave, int semitone);

// The slot of a note of length 1/n at the tempo: 240 / (n * tempo) seconds.
double noteSeconds(int n, int tempo);

}  // namespace qr
