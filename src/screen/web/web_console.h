#pragma once
// The console of the page: the screen model handed to the page's script,
// which draws it on a canvas, keys from the page's keyboard events, and the
// page's clock, which stands still while the page is hidden. Waiting gives
// the browser back its thread (through Asyncify) until a key, the deadline
// or a change of visibility, so the page never spins.

#include <cstdint>
#include <string>

#include "screen/console.h"

namespace qr {

class WebConsole : public Console {
  public:
    WebConsole();

    std::string pollKey() override;
    double clock() override;
    void sleepUntil(double clockValue) override;
    void awaitKey(double clockValue) override;

    // The game key for what the page typed: a Unicode character, or an
    // extended key's scan code when character is 0. Empty for a character
    // the game has no code for.
    static std::string keyFor(char32_t character, std::uint8_t scanCode);

  private:
    void present();
    void waitUntil(double clockValue, bool forKey);

    double clockAtStart_;
    std::uint64_t shownChanges_ = ~std::uint64_t{0};
};

}  // namespace qr
