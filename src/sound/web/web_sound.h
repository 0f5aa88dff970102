#pragma once
// Sound in the page, a face of the sequenced output: the page's Web Audio
// output pulls blocks of the game's own samples, the very ones the WAV file
// records, on the page's one thread, and only while something sounds (the
// page looks at busy() whenever the game gives it its turn).
//
// The page cannot wait for its own output (the output runs only once the
// game yields), so a cue in foreground mode does not hold the game; the
// game plays every cue in background mode anyway.

#include <span>

#include "sound/sequenced_output.h"

namespace qr {

class WebSound : public SequencedOutput {
  public:
    static constexpr int kBlockSamples = 1024;  // what the page's output takes at a time

    // At the page's output rate; tells the page where to pull from.
    explicit WebSound(int volume = kFullVolume);
    ~WebSound() override;

    void render(std::span<float> out) { sound().render(out); }
    bool busy() { return sound().busy(); }
};

}  // namespace qr
