#pragma once
// The one record of the game's state, alive for the whole run.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/numbered.h"

namespace qr {

constexpr int kMaxPlayers = 4;
constexpr int kMaxQuestionsPerPlayer = 25;
constexpr int kPoolSize = 100;
constexpr int kMaxBankSize = 1500;
constexpr int kNameLength = 10;  // a player's name, padded with blanks

struct Player {
    std::string name;  // exactly kNameLength characters once setup has typed it
    int score = 0;
    int possiblePoints = 0;
    int effectiveness = 0;
    int panelRow = 0;
    int panelColumn = 0;
};

struct GameState {
    int playerCount = 1;
    Numbered<Player, 1, kMaxPlayers> players;
    int timeLimit = 0;
    int questionsPerPlayer = 0;
    int sameParticipants = 0;
    int currentPlayer = 0;
    int round = 0;
    int currentQuestion = 0;
    int questionValue = 0;
    Numbered<Numbered<std::int16_t, 1, kMaxQuestionsPerPlayer>, 1, kMaxPlayers> pointsTable;
    Numbered<std::string, 1, kPoolSize> questionPool;
    Numbered<std::string, 1, kPoolSize> answerPool;
    // The other right answers of each entry of answerPool, as a player types
    // them; empty for most.
    Numbered<std::vector<std::string>, 1, kPoolSize> otherPool;
    int bankSize = 0;
    Numbered<std::int16_t, 1, kMaxBankSize> drawOrder;
    std::int16_t nextDraw = 0;
    int questionsRemaining = 0;
    bool bankShuffled = false;
    // The bank's other right answers by record number, read with bankSize.
    std::map<long, std::vector<std::string>> bankOthers;
    std::string blankLine;
    Numbered<int, 1, kMaxPlayers> rankOrder;
};

// The start values: every number 0, every text empty, but for the panel
// positions, the blank line and a player count of 1.
GameState startState();

}  // namespace qr
