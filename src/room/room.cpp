#include "room/room.h"

#include <utility>

namespace qr {

Room::Room(std::string code, std::function<void()> wake)
    : wake_(std::move(wake)), guard_(std::move(code)) {}

std::string Room::address() const {
    const std::lock_guard lock(mutex_);
    return address_;
}

void Room::setAddress(std::string address) {
    const std::lock_guard lock(mutex_);
    address_ = std::move(address);
}

std::string Room::code() const {
    const std::lock_guard lock(mutex_);
    return guard_.code();
}

int Room::phonesJoined() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(joined_.size());
}

void Room::setJoinScreenShown(bool shown) {
    const std::lock_guard lock(mutex_);
    joinScreenShown_ = shown;
    news_ = false;
}

void Room::changed(std::unique_lock<std::mutex>& lock) {
    if (!joinScreenShown_) {
        return;  // nothing the game shows changed: it sleeps on
    }
    news_ = true;
    lock.unlock();
    if (wake_) {
        wake_();
    }
}

CodeTry Room::tryCode(std::uint64_t phone, const std::string& peer, std::string_view typed,
                      double now) {
    std::unique_lock lock(mutex_);
    if (joined_.count(phone) != 0) {
        return CodeTry::kAccepted;
    }
    const CodeTry result = guard_.check(peer, typed, now);
    if (result == CodeTry::kAccepted) {
        joined_.insert(phone);
        changed(lock);
    }
    return result;
}

double Room::pauseLeft(const std::string& peer, double now) const {
    const std::lock_guard lock(mutex_);
    return guard_.pauseLeft(peer, now);
}

bool Room::joined(std::uint64_t phone) const {
    const std::lock_guard lock(mutex_);
    return joined_.count(phone) != 0;
}

void Room::leave(std::uint64_t phone) {
    std::unique_lock lock(mutex_);
    if (joined_.erase(phone) != 0) {
        changed(lock);
    }
}

bool Room::takeNews() {
    const std::lock_guard lock(mutex_);
    return std::exchange(news_, false);
}

}  // namespace qr
