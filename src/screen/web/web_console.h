#pragma once
// The console of the page, a face of the console core: cells handed to
// the page's script, which draws them on a canvas; keys from the page's
// keyboard events; the page's hiding holding the game's clock. Waiting
// gives the browser back its one thread (through Asyncify) until a key,
// the deadline, the blink's turn or a change of visibility, so the page
// never spins.

#include <cstdint>
#include <string>
#include <vector>

#include "screen/console_core.h"
#include "screen/typed_keys.h"

namespace qr {

class WebConsole : public ConsoleCore {
  public:
    WebConsole();

  protected:
    Woken block(double seconds, bool watchInput) override;
    void readInput() override;
    void present() override;
    double realSeconds() override;

  private:
    // The cells of one present, for the page in one call: row, column,
    // character, ink and paper (or 255 for a blink's blank), a byte each.
    class Batch : public Renderer {
      public:
        void clearAll() override;
        void drawCell(int row, int column, const Cell& cell, bool blinkShown,
                      bool afterClear) override;
        std::vector<std::uint8_t> bytes;
        bool cleared = false;
    };

    double startSeconds_;  // the page's clock when the console began
    Batch batch_;
    TypedKeys typed_{8};  // the page gives Backspace as 8
    std::uint64_t cursorShown_ = ~std::uint64_t{0};
};

}  // namespace qr
