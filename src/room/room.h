#pragma once
// The room's state, shared by the server's threads and the game's: the
// code and its guard, the phones that joined and the players they took,
// the gate for their keys, and the messages waiting for them. Every call
// takes the room's lock, briefly; the game's wake-up is called outside it,
// and nothing here waits on a phone.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "room/phone_message.h"
#include "room/room_code.h"
#include "room/room_link.h"
#include "screen/player_devices.h"

namespace qr {

// A message for one phone, by the server's id for its connection.
struct Outgoing {
    std::uint64_t phone = 0;
    std::string text;
};

class Room : public RoomLink, public PlayerDevices {
  public:
    // Keys from phones waiting for the game; past this they are dropped.
    static constexpr std::size_t kMostKeysWaiting = 32;
    // Messages waiting for the phones; past this the oldest go.
    static constexpr std::size_t kMostOutgoing = 256;

    // wake is called, from a server thread, when the game should look at
    // the room: it must only nudge the game's thread.
    Room(std::string code, std::function<void()> wake);

    // RoomLink, for the join screen.
    std::string address() const override;
    void setAddress(std::string address);  // known once the server listens
    std::string code() const override;
    int phonesJoined() const override;
    void setJoinScreenShown(bool shown) override;

    // PlayerDevices, for the game.
    void playersAre(const std::vector<std::string>& names) override;
    void turnBegins(int player) override;
    void keysOpen(int player) override;
    void keysClosed() override;
    void questionAsked(int player, const std::string& question, int seconds) override;
    void turnJudged(int player, const std::string& verdict, const std::string& answer, int points,
                    int score) override;
    void gameOver() override;

    // The server's side: a phone's connection opened, sent a message (its
    // peer address for the code's guard, seconds on a monotonic clock), or
    // closed.
    void connected(std::uint64_t phone);
    void received(std::uint64_t phone, const std::string& peer, const PhoneMessage& message,
                  double now);
    void leave(std::uint64_t phone);
    // Blocks until messages wait for the phones or stop() is called; false
    // once stopped.
    bool waitOutgoing(std::vector<Outgoing>& messages);
    // The same without waiting.
    std::vector<Outgoing> takeOutgoing();
    void stop();

    // The game's side, on its own thread: true once after a change the join
    // screen shows (the console then puts kRoomNewsKey into its stream), and
    // the keys phones typed through the open gate.
    bool takeNews();
    std::vector<std::string> takeKeys();

    // For tests: the player a phone took, 0 for none.
    int playerOf(std::uint64_t phone) const;
    bool joined(std::uint64_t phone) const;

  private:
    struct Phone {
        bool joined = false;
        int player = 0;
    };
    using Lock = std::unique_lock<std::mutex>;

    void post(std::uint64_t phone, std::string text);
    void postToJoined(const std::string& text);
    void postPlayers();
    // What a phone that takes a player mid-turn is told to catch up.
    void catchUp(std::uint64_t phone, int player);
    void take(std::uint64_t phone, int player);
    void tryCode(std::uint64_t phone, const std::string& peer, const std::string& code, double now,
                 Lock& lock);
    void typeKey(std::uint64_t phone, const PhoneMessage& message, Lock& lock);
    // Wakes the game after the lock is let go, when it must look.
    void wakeGame(Lock& lock);

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::condition_variable outgoingReady_;
    std::string address_;
    CodeGuard guard_;
    std::map<std::uint64_t, Phone> phones_;
    std::vector<std::string> names_;  // UTF-8
    std::vector<int> scores_;
    int turnPlayer_ = 0;
    int openPlayer_ = 0;
    std::string turnMessage_;      // the turn's last message to all
    std::string questionMessage_;  // the question of the turn, for its player's phone
    std::chrono::steady_clock::time_point askedAt_;
    int askedSeconds_ = 0;
    std::deque<std::string> keys_;
    std::deque<Outgoing> outgoing_;
    bool joinScreenShown_ = false;
    bool news_ = false;
    bool stopped_ = false;
};

// A text as a JSON string, quotes included; the text is UTF-8.
std::string jsonString(std::string_view text);

}  // namespace qr
