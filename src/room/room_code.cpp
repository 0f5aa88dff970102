/*
 * Draws the room's code and limits how often an address may guess it, with a count of wrong tries
 * and a pause for each. It has no lock, so Room calls it under its own, and the times passed in
 * must come from one clock.
 */
#include "room/room_code.h"

#include <random>

namespace qr {

std::string newRoomCode() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 9);
    std::string code;
    for (int i = 0; i < 4; ++i) {
        // Built as text, so leading zeros stay: 0, 4, 7, 1 gives "0471".
        code += static_cast<char>('0' + digit(device));
    }
    return code;
}

void CodeGuard::forgetIdle(double now) {
    // Only addresses whose pause is over may be forgotten: forgetting a
    // paused one would lift its pause.
    for (auto it = tries_.begin(); it != tries_.end();) {
        // An unfinished count is kept too, since forgetting it would grant fresh tries.
        if (it->second.pausedUntil <= now && it->second.wrong == 0) {
            it = tries_.erase(it);
        } else {
            ++it;
        }
    }
}

CodeTry CodeGuard::check(const std::string& address, std::string_view typed, double now) {
    auto found = tries_.find(address);
    if (found == tries_.end()) {
        if (tries_.size() >= kMostAddresses) {
            forgetIdle(now);
            if (tries_.size() >= kMostAddresses) {
                return CodeTry::kPaused;
            }
        }
        found = tries_.emplace(address, Tries{}).first;
    }
    Tries& tries = found->second;
    // During a pause even the right code is refused, and tries neither count nor lengthen it.
    if (now < tries.pausedUntil) {
        return CodeTry::kPaused;
    }
    if (typed == code_) {
        tries_.erase(found);
        return CodeTry::kAccepted;
    }
    tries.wrong += 1;
    if (tries.wrong >= kWrongBeforePause) {
        // After the pause the count starts from zero again.
        tries.wrong = 0;
        tries.pausedUntil = now + kPauseSeconds;
    }
    return CodeTry::kWrong;
}

double CodeGuard::pauseLeft(const std::string& address, double now) const {
    const auto found = tries_.find(address);
    if (found == tries_.end() || found->second.pausedUntil <= now) {
        return 0;
    }
    return found->second.pausedUntil - now;
}

}  // namespace qr
