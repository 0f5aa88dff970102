#pragma once
// The players' own devices, such as the phones of a room: what the game
// tells them as it plays, and the one gate through which their keys reach
// the console's key stream. Texts are code page 437, as on the screen.

#include <string>
#include <vector>

namespace qr {

class PlayerDevices {
  public:
    virtual ~PlayerDevices() = default;

    // The game's players, 1 to names.size(), as a game starts.
    virtual void playersAre(const std::vector<std::string>& names) = 0;
    // A player's turn: its prompt is up.
    virtual void turnBegins(int player) = 0;
    // From here until keysClosed, what that player's own device types joins
    // the key stream, as the keyboard's keys do; before and after, and from
    // any other player's device, it is dropped.
    virtual void keysOpen(int player) = 0;
    virtual void keysClosed() = 0;
    // The question is up and the answer is awaited for the seconds.
    virtual void questionAsked(int player, const std::string& question, int seconds) = 0;
    // The turn's outcome: the verdict as the screen tells it, the right
    // answer, the points won and the player's score.
    virtual void turnJudged(int player, const std::string& verdict, const std::string& answer,
                            int points, int score) = 0;
    // The last turn is over.
    virtual void gameOver() = 0;
};

}  // namespace qr
