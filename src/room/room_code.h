#pragma once
// The room's code and the guard on guessing it.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace qr {

// Four digits from the system's own randomness (never the game's generator,
// whose draws the game's order of questions depends on).
std::string newRoomCode();

enum class CodeTry { kAccepted, kWrong, kPaused };

// Counts wrong codes per peer address: the fifth in a row starts a pause in
// which every try from that address is refused unread. A right code clears
// the count. Seconds come from the caller's monotonic clock.
class CodeGuard {
  public:
    static constexpr int kWrongBeforePause = 5;
    static constexpr double kPauseSeconds = 30.0;
    // Addresses remembered at once; past that, new addresses wait.
    static constexpr std::size_t kMostAddresses = 256;

    explicit CodeGuard(std::string code) : code_(std::move(code)) {}

    CodeTry check(const std::string& address, std::string_view typed, double now);
    const std::string& code() const { return code_; }
    // Seconds left of the address's pause, 0 when none.
    double pauseLeft(const std::string& address, double now) const;

  private:
    struct Tries {
        int wrong = 0;
        double pausedUntil = 0;
    };
    void forgetIdle(double now);

    std::string code_;
    std::map<std::string, Tries> tries_;
};

}  // namespace qr
