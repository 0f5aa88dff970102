// The turn tells the players' own devices what happens, and opens the gate
// for the turn's player from its prompt to the end of its entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "play/play.h"
#include "screen/player_devices.h"
#include "screen/test_console.h"
#include "sound/recording_sound.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

// All 35 cells count, the leading space and the double one too, since the text is compared whole
// with what is read from row 23, column 23.
constexpr const char* kPrompt = " CUANDO ESTE LISTO PULSE  UNA TECLA";

// Notes every call with what the screen showed then.
class NotedDevices : public PlayerDevices {
  public:
    explicit NotedDevices(TestConsole& console) : console_(console) {}

    void playersAre(const std::vector<std::string>& names) override {
        std::string all;
        // The brackets make the padding visible: names arrive here with their trailing spaces.
        for (const std::string& name : names) all += "[" + name + "]";
        note("players " + all);
    }
    void turnBegins(int player) override { note("turn " + std::to_string(player)); }
    void keysOpen(int player) override {
        // The prompt is up, after the flush that keeps type-ahead out.
        EXPECT_EQ(console_.text(23, 23, 35), kPrompt);
        note("open " + std::to_string(player));
    }
    // The field is read at the moment of closing, so the note proves that the typed answer was
    // still on the screen then.
    void keysClosed() override { note("closed, field [" + console_.text(21, 30, 20) + "]"); }
    void questionAsked(int player, const std::string& question, int seconds) override {
        note("question " + std::to_string(player) + " " + question + " " + std::to_string(seconds));
    }
    void turnJudged(int player, const std::string& verdict, const std::string& answer, int points,
                    int score) override {
        note("judged " + std::to_string(player) + " " + verdict + " " + answer + " " +
             std::to_string(points) + " " + std::to_string(score));
    }
    void gameOver() override { note("over"); }

    std::vector<std::string> notes;

  private:
    void note(std::string what) { notes.push_back(std::move(what)); }
    TestConsole& console_;
};

class DevicesConsole : public TestConsole {
  public:
    PlayerDevices* playerDevices() override { return devices; }
    PlayerDevices* devices = nullptr;
};

// The game is built on console, sound and files, so they are declared above it. devices may come
// later because its address is handed over only in the constructor's body, when all members exist.
struct DevicesTable {
    DevicesTable() : game(console, sound, files) {
        console.devices = &devices;
        loadCatalogue(game);
        auto& state = game.state;
        state.playerCount = 2;
        state.questionsPerPlayer = 15;
        state.timeLimit = 20;
        state.players[1].name = "ANA       ";
        state.players[2].name = "BETO      ";
        for (int n = 1; n <= 30; ++n) {
            // The leading 0 and its space are not part of the text the devices are told, which
            // starts at PALABRA.
            state.questionPool[n] = "0 PALABRA NUMERO " + std::to_string(n);
            // Each answer has five letters, LAGOB for n = 1 and LAGOA for n = 26, and the expected
            // field relies on that length.
            state.answerPool[n] = "LAGO" + std::string(1, static_cast<char>('A' + n % 26));
        }
        game.random.seed(5);
        // Ana answers right, Beto types nothing: a prompt key after half a
        // second, the answer a second after the field listens.
        console.onPoll = [this](TestConsole& c) {
            // started marks that the prompt has its key. It lets one key through per prompt
            // although the poll runs again and again, and the next step waits for the cursor on
            // the field's row 21.
            if (!started && c.text(23, 23, 35) == kPrompt) {
                c.typeAt(c.clock() + 0.5, " ");
                started = true;
            } else if (started && c.cursorVisible() && c.cursorRow() == 21) {
                started = false;
                const auto& s = game.state;
                // Beto's turns get no text, so they end without an answer.
                if (s.currentPlayer == 1) {
                    c.typeTextAt(c.clock() + 1.0, s.answerPool[s.currentQuestion] + "\r");
                }
            }
        };
    }

    DevicesConsole console;
    RecordingSound sound{[this] { return console.clock(); }};
    testing::NoFiles files;
    Game game;
    NotedDevices devices{console};
    bool started = false;
};

TEST(PlayDevices, EachTurnIsToldAndOnlyItsEntryIsOpen) {
    DevicesTable t;
    playGame(t.game);
    const auto& notes = t.devices.notes;
    // One note for the players, five for each of 30 turns and one for the end make 152. The check
    // is fatal because the indexing below relies on it.
    ASSERT_EQ(notes.size(), 1 + 30 * 5 + 1);
    EXPECT_EQ(notes.front(), "players [ANA       ][BETO      ]");
    EXPECT_EQ(notes.back(), "over");
    int ana = 0;
    for (int k = 0; k < 30; ++k) {
        const int player = k % 2 + 1;
        const int question = k + 1;
        // Looked up by the player's own question number: k = 4 is player 1's third turn, so entry
        // 3.
        const int value = t.game.state.pointsTable[player][k / 2 + 1];
        const std::string answer = t.game.state.answerPool[question];
        // The players' note comes first, so turn k = 2 has its notes at 11 to 15.
        const std::size_t at = 1 + static_cast<std::size_t>(k) * 5;
        SCOPED_TRACE("turn " + std::to_string(question));
        EXPECT_EQ(notes[at], "turn " + std::to_string(player));
        EXPECT_EQ(notes[at + 1], "open " + std::to_string(player));
        EXPECT_EQ(notes[at + 2], "question " + std::to_string(player) + " PALABRA NUMERO " +
                                     std::to_string(question) + " 20");
        if (player == 1) {
            ana += value;
            // Five letters and 15 spaces fill the 20 cells read from the field.
            EXPECT_EQ(notes[at + 3], "closed, field [" + answer + std::string(15, ' ') + "]");
            EXPECT_EQ(notes[at + 4], "judged 1 CORRECTO " + answer + " " + std::to_string(value) +
                                         " " + std::to_string(ana));
        } else {
            EXPECT_EQ(notes[at + 3], "closed, field [" + std::string(20, ' ') + "]");
            EXPECT_EQ(notes[at + 4], "judged 2 SIN RESPUESTA " + answer + " 0 0");
        }
    }
    // What the devices were told is what the game counted.
    EXPECT_EQ(t.game.state.players[1].score, ana);
}

}  // namespace
}  // namespace qr
