#pragma once
// What the game's screens read of the room of phones, and tell it.

#include <string>

namespace qr {

// The key a room puts into the console's stream while the join screen is
// up and its phones changed: an extended key of a scan code no keyboard
// has, so a stage that takes it for a key ignores it as it ignores F-keys.
inline const std::string kRoomNewsKey{'\0', '\xFE'};

class RoomLink {
  public:
    virtual ~RoomLink() = default;
    // "HTTP://192.168.1.20:8737/"
    virtual std::string address() const = 0;
    // Four digits.
    virtual std::string code() const = 0;
    virtual int phonesJoined() const = 0;
    // While the join screen shows, a phone joining or leaving wakes the
    // game with kRoomNewsKey; at no other time.
    virtual void setJoinScreenShown(bool shown) = 0;
};

}  // namespace qr
