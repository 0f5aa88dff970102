#include "presentation/presentation.h"

#include <array>
#include <string>

#include "game/game.h"
#include "input/line_editor.h"
#include "layout/frames.h"
#include "layout/layout.h"
#include "screen/catalogue.h"
#include "screen/charset/cp437.h"
#include "screen/console.h"
#include "sound/cues.h"

namespace qr {

namespace {

// The presenting company, LUDEXA, in letters five rows high: 38 columns of
// upper half blocks and spaces.
constexpr std::array<const char*, 5> kCompanyArt = {
    "▀     ▀   ▀  ▀▀▀▀   ▀▀▀▀  ▀   ▀   ▀▀▀ ", "▀     ▀   ▀  ▀   ▀  ▀      ▀ ▀   ▀   ▀",
    "▀     ▀   ▀  ▀   ▀  ▀▀▀     ▀    ▀▀▀▀▀", "▀     ▀   ▀  ▀   ▀  ▀      ▀ ▀   ▀   ▀",
    "▀▀▀▀  ▀▀▀▀▀  ▀▀▀▀   ▀▀▀▀  ▀   ▀  ▀   ▀",
};

constexpr int kTickerWidth = 78;
constexpr int kTickerRow = 23;

// The shades of the two staircases, light to full and again.
constexpr std::array<int, 15> kLogoShades = {176, 177, 178, 219, 176, 177, 178, 219,
                                             176, 177, 178, 219, 176, 177, 178};

void companySequence(Game& game) {
    Console& console = game.console;
    console.setColours(kCyan, kBlack);
    console.clearScreen();
    openingTune(game.sound);
    // Each row enters on row 24 and the line feed lifts the art by one.
    for (const char* row : kCompanyArt) {
        showCentredText(game, 24, cp437(row));
        shortPauses(game, 2);
        console.lineFeed();
    }
    console.moveCursor(24, kUnchanged, false);
    for (int i = 0; i < 15; ++i) {
        console.lineFeed();
        shortPauses(game, 2);
    }
    showCentred(game, 12, Text::kCompanyForm);
    showCentred(game, 14, Text::kPresents);
    shortPauses(game, 20);
    console.clearScreen();
}

void drawStaircases(Game& game) {
    for (int p = 1; p <= 13; ++p) {
        const int shade = kLogoShades[static_cast<std::size_t>(p - 1)];
        game.console.setColours((shade & 3) + 2, kBlack);
        fillBlock(game, shade, 2 * p, p + 2, p, p + 9);
        fillBlock(game, shade, 80 - 3 * p, p + 2, p, p + 9);
    }
}

// The rights notice runs along row 23, one character every pause, until a
// key comes. The window starts within the first copy of the doubled text,
// so it never runs out.
void runTicker(Game& game) {
    Console& console = game.console;
    std::string notice;
    for (Text line : kNoticeLines) {
        notice += game.catalogue[line];
    }
    const int length = static_cast<int>(notice.size());  // 104 as the texts stand
    setWorkLine(game, notice + notice);
    int position = 1;
    for (;;) {
        console.moveCursor(kTickerRow, 1, false);
        shortPause(game);
        console.setColours(kCyan, kBlack);
        const std::string& ticker = game.catalogue[Text::kWorkLine];
        console.write(
            std::string_view(ticker).substr(static_cast<std::size_t>(position - 1), kTickerWidth));
        if (++position > length) {
            position = 1;
        }
        if (!console.pollKey().empty()) {
            return;
        }
    }
}

}  // namespace

void runPresentation(Game& game) {
    loadCatalogue(game);
    companySequence(game);

    drawStaircases(game);
    titleChime(game.sound);
    game.console.setColours(kYellow, kBlack);
    drawCentredBox(game, 11, 64, 4, BoxLines::kDouble);  // the title box
    showTitleRows(game, 12);
    showCentredText(game, 5, "PULSE  ESPACIO");
    // Keys pressed while the opening ran must not skip the title.
    flushKeyboard(game);
    showCentredText(game, 6, "PARA EMPEZAR");

    runTicker(game);
}

}  // namespace qr
