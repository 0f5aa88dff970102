#include "sound/web/web_sound.h"

#include <emscripten.h>

namespace qr {
namespace {

EM_JS(int, pageSampleRate, (), { return Module.quizroomPage.sampleRate(); });
EM_JS(void, pageAttachSound, (void* sound), { Module.quizroomPage.attachSound(sound); });

}  // namespace

extern "C" {
// The page's output asks for n samples at out; 0 once nothing sounds.
EMSCRIPTEN_KEEPALIVE int quizroom_sound_render(void* sound, float* out, int n) {
    auto* web = static_cast<WebSound*>(sound);
    web->render(std::span<float>(out, static_cast<std::size_t>(n)));
    return web->busy() ? 1 : 0;
}
// Whether something is queued or sounding: the page's output should run.
EMSCRIPTEN_KEEPALIVE int quizroom_sound_busy(void* sound) {
    return static_cast<WebSound*>(sound)->busy() ? 1 : 0;
}
}

WebSound::WebSound(int volume) : SequencedOutput(pageSampleRate(), kBlockSamples, volume) {
    sound().stopWaiting();  // see the header: nothing may wait for the output
    pageAttachSound(this);
}

WebSound::~WebSound() {
    pageAttachSound(nullptr);
}

}  // namespace qr
