#include "sound/web/web_sound.h"

#include <emscripten.h>

namespace qr {
namespace {

EM_JS(int, pageSampleRate, (), { return Module.quizroomPage.sampleRate(); });
EM_JS(int, pageBlockSamples, (), { return Module.quizroomPage.blockSamples(); });
// Something was queued: the page's output starts pulling from sound.
EM_JS(void, pageSoundQueued, (void* sound), { Module.quizroomPage.soundQueued(sound); });
// Returns once the output has taken another block, or after a while when it
// takes none (a page hidden, an output that stalled).
EM_ASYNC_JS(void, pageSoundPlayed, (), { await Module.quizroomPage.soundPlayed(); });
EM_JS(double, pageNow, (), { return performance.now(); });

}  // namespace

extern "C" {
// The page's output asks for n samples at out; 0 once nothing sounds.
EMSCRIPTEN_KEEPALIVE int quizroom_sound_render(void* sound, float* out, int n) {
    return static_cast<WebSound*>(sound)->render(std::span<float>(out, static_cast<std::size_t>(n)))
               ? 1
               : 0;
}
}

WebSound::WebSound(int volume)
    : sequencer_(pageSampleRate(), volume), blockSamples_(pageBlockSamples()) {}

void WebSound::playMusic(std::string_view macro) {
    const Music music = parseMusic(macro, state_);
    queued(sequencer_.queueMusic(music));
}

void WebSound::playTone(double frequency, double ticks) {
    if (ticks == 0) {
        sequencer_.stopTones();
        return;
    }
    if (!(ticks > 0 && ticks <= kMaxToneTicks)) {
        return;
    }
    queued(sequencer_.queueTone(frequency, ticks / kTicksPerSecond));
}

void WebSound::beep() {
    queued(sequencer_.queueTone(kBeepFrequency, kBeepSeconds));
}

void WebSound::playBursts(double frequency, double seconds) {
    if (seconds == 0) {
        sequencer_.stopBursts();
        return;
    }
    if (!(seconds > 0 && seconds <= kMaxToneTicks / kTicksPerSecond)) {
        return;
    }
    queued(sequencer_.queueBursts(frequency, seconds, blockSamples_));
}

void WebSound::queued(std::uint64_t id) {
    if (id == 0) {
        return;
    }
    pageSoundQueued(this);
    if (state_.background) {
        return;
    }
    // A stalled output must not hang the game: give up a second after the
    // queue should have drained.
    const double limit =
        pageNow() +
        static_cast<double>(sequencer_.queuedSamples()) * 1000.0 / sequencer_.sampleRate() + 1000.0;
    while (!sequencer_.finished(id) && pageNow() < limit) {
        pageSoundPlayed();
    }
}

bool WebSound::render(std::span<float> out) {
    sequencer_.render(out);
    return sequencer_.busy();
}

}  // namespace qr
