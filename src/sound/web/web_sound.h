#pragma once
// Sound in the page: the game's own tone sequencer, its samples pulled by
// the page's Web Audio output block by block on the page's one thread. The
// output runs only while something sounds; a foreground cue gives the
// browser its thread back until the cue has played.

#include <cstdint>
#include <span>
#include <string_view>

#include "sound/music.h"
#include "sound/sequenced_sound.h"
#include "sound/sound_device.h"
#include "sound/tone_sequencer.h"

namespace qr {

class WebSound : public SoundDevice {
  public:
    // At the page's output rate, with the blocks its output takes.
    explicit WebSound(int volume = kFullVolume);

    void playMusic(std::string_view macro) override;
    void playTone(double frequency, double ticks) override;
    void beep() override;
    void playBursts(double frequency, double seconds) override;

    // The next block for the output; false once nothing is left to sound.
    bool render(std::span<float> out);

  private:
    void queued(std::uint64_t id);

    MusicState state_;
    ToneSequencer sequencer_;
    int blockSamples_;
};

}  // namespace qr
