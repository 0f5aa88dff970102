// The terminal's cheap sequences as the writer and the renderer use them:
// the shortest moves, deleting characters where a row shifts, erasing runs
// of blanks, saving and restoring the cursor; and, where a terminal lacks
// each of them, the plain path. A small emulator of the sequences checks
// that the terminal's screen stays exactly the model.

#include "screen/platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/platform/terminal_renderer.h"
#include "screen/screen_damage.h"
#include "screen/test_console.h"

namespace qr {
namespace {

// An xterm's sequences, in terminfo's notation.
TerminalStrings fullSet() {
    TerminalStrings s;
    s.normal = "\x1b[m";
    s.bold = "\x1b[1m";
    s.reverse = "\x1b[7m";
    s.clear = "\x1b[H\x1b[2J";
    s.hideCursor = "\x1b[?25l";
    s.showCursor = "\x1b[?25h";
    s.move = "\x1b[%i%p1%d;%p2%dH";
    s.foreground = "\x1b[3%p1%dm";
    s.background = "\x1b[4%p1%dm";
    s.clearsInBackground = true;
    s.carriageReturn = "\r";
    s.column = "\x1b[%i%p1%dG";
    s.right = "\x1b[%p1%dC";
    s.right1 = "\x1b[C";
    s.left = "\x1b[%p1%dD";
    s.left1 = "\b";
    s.deleteChars = "\x1b[%p1%dP";
    s.deleteChar1 = "\x1b[P";
    s.eraseChars = "\x1b[%p1%dX";
    s.saveCursor =
        "\x1b"
        "7";
    s.restoreCursor =
        "\x1b"
        "8";
    return s;
}

// The screen of an 80x25 terminal that takes the sequences above. Cleared,
// deleted and erased cells take the background in use only with bce; else
// they come in the terminal's own background (9 here), which the game never
// asks for.
class Emulator {
  public:
    struct Cell {
        char32_t glyph = U' ';
        int foreground = 9;
        int background = 9;
        bool bold = false;
        bool reverse = false;
    };
    explicit Emulator(bool bce) : bce_(bce) {}

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\r') {
                column_ = 0;
            } else if (c == '\b') {
                column_ = std::max(0, column_ - 1);
            } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '7') {
                saved_ = {row_, column_};
                savedPen_ = pen_;
                ++i;
            } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '8') {
                row_ = saved_[0];
                column_ = saved_[1];
                pen_ = savedPen_;
                ++i;
            } else if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < bytes.size() &&
                       !std::isalpha(static_cast<unsigned char>(bytes[end]))) {
                    ++end;
                }
                csi(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end;
            } else {
                Cell& cell = at(row_, std::min(column_, 79));
                cell = pen_;
                cell.glyph = static_cast<unsigned char>(c);
                column_ = std::min(column_ + 1, 80);
            }
        }
    }
    const Cell& at(int row, int column) const { return cells_[row * 80 + column]; }
    int row() const { return row_; }
    int column() const { return column_; }

  private:
    Cell& at(int row, int column) { return cells_[row * 80 + column]; }
    Cell blank() const {
        Cell cell;
        if (bce_) {
            cell.background = pen_.reverse ? 9 : pen_.background;
        }
        return cell;
    }
    void csi(const std::string& parameters, char final) {
        std::vector<int> p;
        int value = -1;
        for (char c : parameters) {
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
            } else if (c == ';') {
                p.push_back(std::max(value, 0));
                value = -1;
            }
        }
        if (value >= 0) {
            p.push_back(value);
        }
        const auto arg = [&p](std::size_t k, int otherwise) {
            return k < p.size() ? p[k] : otherwise;
        };
        if (parameters.starts_with("?")) {
            return;  // the cursor shown or hidden
        }
        switch (final) {
            case 'H':
                row_ = arg(0, 1) - 1;
                column_ = arg(1, 1) - 1;
                break;
            case 'J':
                cells_.fill(blank());
                break;
            case 'C':
                column_ = std::min(79, column_ + std::max(1, arg(0, 1)));
                break;
            case 'D':
                column_ = std::max(0, column_ - std::max(1, arg(0, 1)));
                break;
            case 'G':
                column_ = arg(0, 1) - 1;
                break;
            case 'P': {
                const int n = std::max(1, arg(0, 1));
                for (int c = column_; c < 80; ++c) {
                    at(row_, c) = c + n < 80 ? at(row_, c + n) : blank();
                }
                break;
            }
            case 'X':
                for (int c = column_; c < std::min(80, column_ + std::max(1, arg(0, 1))); ++c) {
                    at(row_, c) = blank();
                }
                break;
            case 'm':
                if (p.empty()) {
                    p.push_back(0);
                }
                for (int code : p) {
                    if (code == 0) {
                        pen_ = Cell{};
                    } else if (code == 1) {
                        pen_.bold = true;
                    } else if (code == 7) {
                        pen_.reverse = true;
                    } else if (code >= 30 && code <= 37) {
                        pen_.foreground = code - 30;
                    } else if (code >= 40 && code <= 47) {
                        pen_.background = code - 40;
                    }
                }
                break;
            default:
                ADD_FAILURE() << "unexpected sequence ending in " << final;
        }
    }

    bool bce_;
    std::array<Cell, 80 * 25> cells_{};
    Cell pen_;
    Cell savedPen_;
    std::array<int, 2> saved_{};
    int row_ = 0;
    int column_ = 0;
};

// The model drawn on the emulator through a renderer, present by present.
class Drawn {
  public:
    explicit Drawn(const TerminalStrings& strings)
        : renderer_(TerminalWriter(strings), 8, true, true), screen_(strings.clearsInBackground) {
        renderer_.place(25, 80, 0, 0);
    }
    // The bytes of one present: the changes, and the cursor where the model
    // has it when shown.
    std::string present() {
        TerminalWriter& writer = renderer_.writer();
        const int row = console.cursorRow() - 1;
        const int column = console.cursorColumn() - 1;
        const bool inPlace = console.cursorVisible() && writer.costOfMove(row, column) == 0;
        if (inPlace) {
            writer.keepCursor();
        }
        renderer_.beginPresent(console.screen(), damage_, true);
        damage_.present(console, 25, false, true, renderer_);
        if (console.cursorVisible()) {
            if (inPlace) {
                writer.returnCursor();
            }
            writer.moveTo(row, column);
        }
        const std::string bytes = writer.take();
        screen_.feed(bytes);
        return bytes;
    }
    // Every cell as the model has it, and the cursor where it stands.
    void expectExact() const {
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const qr::Cell& cell = console.screen().at(row, column);
                const Pen pen = renderer_.penFor(cell);
                const Emulator::Cell& shown = screen_.at(row - 1, column - 1);
                ASSERT_EQ(shown.glyph, static_cast<char32_t>(cell.character))
                    << "row " << row << " column " << column;
                ASSERT_EQ(shown.background, pen.background)
                    << "row " << row << " column " << column;
                if (cell.character != ' ') {
                    ASSERT_EQ(shown.foreground, pen.foreground)
                        << "row " << row << " column " << column;
                    ASSERT_EQ(shown.bold, pen.bold);
                }
            }
        }
        if (console.cursorVisible()) {
            EXPECT_EQ(screen_.row(), console.cursorRow() - 1);
            EXPECT_EQ(screen_.column(), console.cursorColumn() - 1);
        }
    }
    TestConsole console;

  private:
    TerminalRenderer renderer_;
    ScreenDamage damage_;
    Emulator screen_;
};

// A ticker's window over a text, from a position, on row 23.
void tickerAt(TestConsole& console, int position) {
    const std::string text =
        "LOS DERECHOS DE ESTE PROGRAMA SON DE SUS AUTORES; SE PUEDE COPIAR PARA JUGAR. ";
    const std::string doubled = text + text + text;
    console.setColours(kCyan, kBlack);
    console.moveCursor(23, 1, false);
    console.write(doubled.substr(static_cast<std::size_t>(position), 78));
}

void background(TestConsole& console) {
    console.setColours(kLightGrey, kBlack);
    console.clearScreen();
    console.setColours(kYellow, kBlue);
    console.moveCursor(2, 10, false);
    console.write("  EL TITULO DEL JUEGO  ");
    console.setColours(kLightGrey, kBlack);
    console.moveCursor(25, 1, false);
    console.write("F1 AYUDA");
}

struct Lacking {
    const char* what;
    void (*remove)(TerminalStrings&);
    // Bytes of a ticker step on average at most, then at least.
    std::size_t tickerAtMost;
    std::size_t tickerAtLeast;
};

const std::vector<Lacking> kTerminals = {
    {"every sequence", [](TerminalStrings&) {}, 12, 0},
    {"no dch", [](TerminalStrings& s) { s.deleteChars.clear(); }, 12, 0},
    {"no dch1", [](TerminalStrings& s) { s.deleteChar1.clear(); }, 14, 0},
    {"neither dch", [](TerminalStrings& s) { s.deleteChars.clear(), s.deleteChar1.clear(); }, 200,
     70},
    {"no bce", [](TerminalStrings& s) { s.clearsInBackground = false; }, 18, 0},
    {"no ech", [](TerminalStrings& s) { s.eraseChars.clear(); }, 12, 0},
    {"no sc/rc", [](TerminalStrings& s) { s.saveCursor.clear(), s.restoreCursor.clear(); }, 12, 0},
    {"cup alone",
     [](TerminalStrings& s) {
         s.carriageReturn.clear(), s.column.clear(), s.right.clear(), s.right1.clear();
         s.left.clear(), s.left1.clear();
     },
     18, 0},
};

TEST(TerminalRendererTest, EachTerminalKeepsTheScreenExactThroughTickerCountdownAndErases) {
    for (const Lacking& terminal : kTerminals) {
        SCOPED_TRACE(terminal.what);
        TerminalStrings strings = fullSet();
        terminal.remove(strings);
        Drawn drawn(strings);
        background(drawn.console);
        tickerAt(drawn.console, 0);
        drawn.present();
        drawn.expectExact();
        std::size_t total = 0;
        constexpr int kSteps = 90;
        for (int step = 1; step <= kSteps; ++step) {
            tickerAt(drawn.console, step);
            const std::string bytes = drawn.present();
            total += bytes.size();
            drawn.expectExact();
        }
        EXPECT_LE(total, terminal.tickerAtMost * kSteps) << "bytes per step, on average";
        EXPECT_GE(total, terminal.tickerAtLeast * kSteps);

        // A countdown beside an answer being typed, the cursor at the answer.
        drawn.console.setColours(kWhite, kBlack);
        drawn.console.moveCursor(21, 30, true);
        drawn.console.write("AGU");
        drawn.present();
        for (int tenths = 199; tenths >= 180; --tenths) {
            char shown[8];
            std::snprintf(shown, sizeof shown, "%2d.%d", tenths / 10, tenths % 10);
            drawn.console.setColours(kYellow, kBlack);
            drawn.console.moveCursor(10, 55, false);
            drawn.console.write(shown);
            drawn.console.moveCursor(21, 33, true);
            drawn.present();
            drawn.expectExact();
        }

        // A long line blanked, and blanks in another background.
        drawn.console.setColours(kLightGrey, kBlack);
        drawn.console.moveCursor(2, 1, false);
        drawn.console.write(std::string(80, ' '));
        drawn.console.setColours(kLightGrey, kRed);
        drawn.console.moveCursor(5, 3, false);
        drawn.console.write(std::string(40, ' '));
        drawn.present();
        drawn.expectExact();
        // The ticker again over the changed screen.
        for (int step = 91; step <= 100; ++step) {
            tickerAt(drawn.console, step);
            drawn.present();
            drawn.expectExact();
        }
    }
}

TEST(TerminalWriterTest, MovesTheShortestWay) {
    struct Case {
        const char* what;
        int fromColumn;
        int toRow;
        int toColumn;
        const char* bytes;
    };
    const std::vector<Case> cases = {
        {"to the row's start", 40, 5, 0, "\r"},
        {"one on", 40, 5, 41, "\x1b[C"},
        {"one back", 40, 5, 39, "\b"},
        {"further on", 40, 5, 52, "\x1b[53G"},
        {"to column 1", 40, 5, 1, "\x1b[2G"},
        {"another row", 40, 6, 41, "\x1b[7;42H"},
        {"nowhere", 40, 5, 40, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalWriter writer(fullSet());
        writer.moveTo(5, c.fromColumn);
        writer.take();
        writer.moveTo(c.toRow, c.toColumn);
        EXPECT_EQ(writer.take(), c.bytes);
    }
    TerminalWriter unknown(fullSet());
    unknown.moveTo(5, 0);
    EXPECT_EQ(unknown.take(), "\x1b[6;1H") << "no relative move from a cursor not known";
}

TEST(TerminalWriterTest, DeletesErasesAndRestoresOnlyWithTheSequences) {
    TerminalWriter full(fullSet());
    full.moveTo(3, 3);
    full.take();
    full.deleteAt(1);
    full.deleteAt(3);
    EXPECT_EQ(full.take(), "\x1b[P\x1b[3P");

    TerminalStrings onlyOne = fullSet();
    onlyOne.deleteChars.clear();
    TerminalWriter repeated(onlyOne);
    repeated.moveTo(3, 3);
    repeated.take();
    repeated.deleteAt(2);
    EXPECT_EQ(repeated.take(), "\x1b[P\x1b[P");

    TerminalStrings noDelete = fullSet();
    noDelete.deleteChars.clear();
    noDelete.deleteChar1.clear();
    TerminalWriter cannot(noDelete);
    cannot.moveTo(3, 3);
    cannot.take();
    EXPECT_FALSE(cannot.canDelete());
    cannot.deleteAt(2);
    EXPECT_EQ(cannot.take(), "");

    TerminalStrings noBce = fullSet();
    noBce.clearsInBackground = false;
    EXPECT_FALSE(TerminalWriter(noBce).canErase()) << "erased cells would not be black";
    EXPECT_TRUE(TerminalWriter(fullSet()).canErase());

    // The cursor back by rc after drawing far away, or by a move where
    // the terminal has no sc and rc.
    const Pen yellow{3, 0, false, false};
    for (const bool saves : {true, false}) {
        TerminalStrings strings = fullSet();
        if (!saves) {
            strings.saveCursor.clear();
        }
        TerminalWriter writer(strings);
        writer.moveTo(20, 29);
        writer.put(U'A', yellow, 80);
        writer.take();
        writer.keepCursor();
        writer.moveTo(9, 54);
        writer.put(U'9', yellow, 80);
        writer.returnCursor();
        writer.moveTo(20, 30);
        EXPECT_EQ(writer.take(), saves ? "\x1b"
                                         "7\x1b[10;55H9\x1b"
                                         "8"
                                       : "\x1b[10;55H9\x1b[21;31H");
        writer.put(U'B', yellow, 80);
        EXPECT_EQ(writer.take(), "B") << "the same pen after the restore stays known";
    }
    // A pen changed meanwhile: the move back, which keeps the pen known, as
    // a restore of the attributes with the cursor would not.
    TerminalWriter changed(fullSet());
    changed.moveTo(20, 29);
    changed.put(U'A', Pen{7, 0, false, false}, 80);
    changed.take();
    changed.keepCursor();
    changed.moveTo(9, 54);
    changed.put(U'9', yellow, 80);
    changed.returnCursor();
    changed.moveTo(20, 30);
    changed.put(U'B', yellow, 80);
    EXPECT_EQ(changed.take(), "\x1b[10;55H\x1b[33m9\x1b[21;31HB");
}

}  // namespace
}  // namespace qr
