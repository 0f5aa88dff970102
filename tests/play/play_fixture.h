#pragma once
// A game on a console that films the answer field at every pause and wait, with a
// sound device that notes the panel at every tone, and a small question bank
// put straight into the pools.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "screen/catalogue.h"
#include "screen/charset/cp437.h"
#include "screen/test_console.h"
#include "sound/recording_sound.h"
#include "support/game_fixture.h"

namespace qr::testing {

// What the answer field (row 21, columns 30 to 49) showed during a pause.
struct FieldFrame {
    double time;
    std::string text;     // UTF-8
    std::string cells;    // the same in code page 437, one byte per cell
    std::string colours;  // one character per cell, as TestConsole::foregrounds
    bool operator==(const FieldFrame& other) const {
        return text == other.text && colours == other.colours;
    }
};

// The panel of the player whose points are being counted, as it stood when
// each tick sounded.
struct PanelAtTone {
    double time;
    double ticks;
    std::string text;         // the 18 cells from the panel's column, UTF-8
    std::string backgrounds;  // of the same cells
};

class PanelSound : public RecordingSound {
  public:
    PanelSound(TestConsole& console, const Game*& game)
        : RecordingSound([&console] { return console.clock(); }), console_(console), game_(game) {}
    void playTone(double frequency, double ticks) override {
        RecordingSound::playTone(frequency, ticks);
        if (ticks == 0 || game_ == nullptr)
            return;
        const auto& player = game_->state.players[game_->state.currentPlayer];
        tones.push_back({console_.clock(), ticks,
                         console_.text(player.panelRow, player.panelColumn, 18),
                         console_.backgrounds(player.panelRow)
                             .substr(static_cast<std::size_t>(player.panelColumn - 1), 18)});
    }
    std::vector<PanelAtTone> tones;

  private:
    TestConsole& console_;
    const Game*& game_;
};

struct PlayTable {
    explicit PlayTable(int players = 1, int questionsPerPlayer = 15, int timeLimit = 20)
        : game(console, sound, files) {
        watched = &game;
        console.onPause = [this](TestConsole& c) { filmAnswerField(c); };
        console.onWait = [this](TestConsole& c) { filmAnswerField(c); };
        loadCatalogue(game);
        auto& state = game.state;
        state.playerCount = players;
        state.questionsPerPlayer = questionsPerPlayer;
        state.timeLimit = timeLimit;
        const char* names[] = {"ANA       ", "BETO      ", "CARLA     ", "DIEGO     "};
        for (int p = 1; p <= 4; ++p) state.players[p].name = names[p - 1];
        // Entry n asks "PALABRA NUMERO n"; entry 7, for instance, is answered MONTEB.
        for (int n = 1; n <= players * questionsPerPlayer; ++n) {
            state.questionPool[n] = "0 PALABRA NUMERO " + std::to_string(n);
            state.answerPool[n] = answerFor(n);
        }
    }

    // Letters only, at least 4 of them, all different, so near misses work.
    static std::string answerFor(int n) {
        static const char* roots[] = {"LAGO", "MONTE", "RIO", "VALLE", "COSTA"};
        return roots[(n - 1) % 5] + std::string(1, static_cast<char>('A' + (n - 1) / 5));
    }

    // The answer field at every pause and wait, each frame once.
    void filmAnswerField(TestConsole& c) {
        std::string cells;
        for (int column = 30; column < 50; ++column) {
            cells += static_cast<char>(c.screen().at(21, column).character);
        }
        FieldFrame frame{c.clock(), c.text(21, 30, 20), cells, c.foregrounds(21).substr(29, 20)};
        if (film.empty() || !(film.back() == frame)) {
            film.push_back(frame);
        }
    }

    const Game* watched = nullptr;
    std::vector<FieldFrame> film;
    TestConsole console;
    PanelSound sound{console, watched};
    NoFiles files;
    Game game;
};

// What one turn showed when its prompt was up and when the answer field
// began to listen.
struct TurnSeen {
    int player = 0;
    int question = 0;
    int value = 0;
    double promptTime = 0;
    double fieldTime = 0;
    std::string nameLine;      // row 7, columns 28 to 52
    std::string roundCounter;  // row 10, columns 20 to 25
    std::string roundColours;
    std::string clock;  // row 10, columns 55 to 58
    std::string clockColours;
    std::string graphicLine;  // row 13 while the prompt is up
    std::string graphicColours;
    std::vector<std::string> questionRows;  // rows 13, 15, 17 and 19 once the field listens
    std::string questionColours;            // of row 13
    std::string panelBackgrounds;           // rows 2 and 4, all 80 cells each
    bool cursorShownAtPrompt = true;
};

// Plays the turns from the screen: presses a key when the prompt is up and
// types the answer the policy gives (nothing for a timeout) when the field
// listens. Each turn is noted in `turns`.
struct TurnDriver {
    using Policy = std::function<std::optional<std::string>(PlayTable&, const TurnSeen&)>;

    TurnDriver(PlayTable& table, Policy policy) : table(table), policy(std::move(policy)) {
        table.console.onPoll = [this](TestConsole& console) { onPoll(console); };
    }

    static constexpr const char* kPrompt = " CUANDO ESTE LISTO PULSE  UNA TECLA";
    std::string startKey = " ";
    double keyDelay = 0.5;     // after the prompt appears
    double answerDelay = 1.0;  // after the field begins to listen

    PlayTable& table;
    Policy policy;
    std::vector<TurnSeen> turns;
    bool waitingForField = false;

  private:
    void onPoll(TestConsole& console) {
        const auto& state = table.game.state;
        if (!waitingForField && console.text(23, 23, 35) == kPrompt) {
            TurnSeen seen;
            seen.player = state.currentPlayer;
            seen.question = state.currentQuestion;
            seen.value = state.questionValue;
            seen.promptTime = console.clock();
            seen.nameLine = console.text(7, 28, 25);
            seen.roundCounter = console.text(10, 20, 6);
            seen.roundColours = console.foregrounds(10).substr(19, 6);
            seen.clock = console.text(10, 55, 4);
            seen.clockColours = console.foregrounds(10).substr(54, 4);
            seen.graphicLine = console.row(13);
            seen.graphicColours = console.foregrounds(13);
            seen.panelBackgrounds = console.backgrounds(2) + console.backgrounds(4);
            seen.cursorShownAtPrompt = console.cursorVisible();
            turns.push_back(seen);
            console.typeAt(console.clock() + keyDelay, startKey);
            waitingForField = true;
        } else if (waitingForField && console.cursorVisible() && console.cursorRow() == 21) {
            TurnSeen& seen = turns.back();
            seen.fieldTime = console.clock();
            for (int row : {13, 15, 17, 19}) seen.questionRows.push_back(console.row(row));
            seen.questionColours = console.foregrounds(13);
            waitingForField = false;
            if (auto answer = policy(table, seen)) {
                console.typeTextAt(console.clock() + answerDelay, *answer + "\r");
            }
        }
    }
};

inline std::optional<std::string> answerRight(PlayTable& table, const TurnSeen& seen) {
    return table.game.state.answerPool[seen.question];
}

}  // namespace qr::testing
