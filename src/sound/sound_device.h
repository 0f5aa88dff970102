#pragma once
// What the game asks of its tone generator: music-macro strings, tones and
// the standard beep. Playing never makes the game wait in background mode.

#include <string>
#include <string_view>
#include <vector>

namespace qr {

constexpr double kTicksPerSecond = 18.2;

class SoundDevice {
  public:
    virtual ~SoundDevice() = default;
    virtual void playMusic(std::string_view macro) = 0;
    // Duration in clock ticks of 1/18.2 s; 0 stops the sounding tone.
    virtual void playTone(double frequency, double ticks) = 0;
    virtual void beep() = 0;
    // For the given seconds, the rapid bursts that a loop polling the
    // keyboard makes when it starts a one-tick tone on every pass and stops
    // it after every poll: the tone started afresh at every block the output
    // takes. Stopping the tone does not end them (the loop's own stops are
    // part of the sound); 0 seconds ends them.
    virtual void playBursts(double frequency, double seconds) = 0;
};

// A device that plays nothing, for --mute and for a machine without audio.
class SilentSound : public SoundDevice {
  public:
    void playMusic(std::string_view) override {}
    void playTone(double, double) override {}
    void beep() override {}
    void playBursts(double, double) override {}
};

}  // namespace qr
