#pragma once
// The one base of every real sound output: the game's four calls go to one
// SequencedSound (the tone sequencer under its lock), and the face (the
// sound card, a WAV file, a page's Web Audio) only pulls blocks of samples
// from it with render(), on its own thread or callback, at its own rate.
//
// A face's contract: construct the base with the rate and block size its
// output really runs at (the block size paces the warning's bursts); call
// sound().render() for every block the output takes; and before it is
// destroyed, stop pulling and call sound().stopWaiting(), so that a cue
// played in foreground mode never waits for an output that is gone.

#include <string_view>

#include "sound/sequenced_sound.h"
#include "sound/sound_device.h"

namespace qr {

class SequencedOutput : public SoundDevice {
  public:
    void playMusic(std::string_view macro) final {
        beforeCue();
        sound_.playMusic(macro);
    }
    void playTone(double frequency, double ticks) final {
        beforeCue();
        sound_.playTone(frequency, ticks);
    }
    void beep() final {
        beforeCue();
        sound_.beep();
    }
    void playBursts(double frequency, double seconds) final {
        beforeCue();
        sound_.playBursts(frequency, seconds);
    }

  protected:
    SequencedOutput(int sampleRate, int blockSamples, int volume)
        : sound_(sampleRate, blockSamples, volume) {}
    SequencedSound& sound() { return sound_; }
    // On the game's thread before each cue is queued.
    virtual void beforeCue() {}

  private:
    SequencedSound sound_;
};

}  // namespace qr
