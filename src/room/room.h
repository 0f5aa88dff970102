#pragma once
// The room's state, shared by the server's threads and the game's: the
// code and its guard, and the phones that joined. Every call takes the
// room's lock, briefly; the wake-up is called outside it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "room/room_code.h"
#include "room/room_link.h"

namespace qr {

class Room : public RoomLink {
  public:
    // wake is called, from a server thread, when the game should look at
    // the room: it must only nudge the game's thread.
    Room(std::string code, std::function<void()> wake);

    std::string address() const override;
    // Known once the server listens.
    void setAddress(std::string address);
    std::string code() const override;
    int phonesJoined() const override;
    void setJoinScreenShown(bool shown) override;

    // A phone's connection, by an id of the server's choosing.
    CodeTry tryCode(std::uint64_t phone, const std::string& peer, std::string_view typed,
                    double now);
    double pauseLeft(const std::string& peer, double now) const;
    bool joined(std::uint64_t phone) const;
    void leave(std::uint64_t phone);

    // True once after a change the join screen shows; the console then
    // puts kRoomNewsKey into its stream.
    bool takeNews();

  private:
    void changed(std::unique_lock<std::mutex>& lock);

    std::string address_;
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    CodeGuard guard_;
    std::set<std::uint64_t> joined_;
    bool joinScreenShown_ = false;
    bool news_ = false;
};

}  // namespace qr
