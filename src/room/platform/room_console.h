#pragma once
// The terminal console of a game with a room: the room's threads wake the
// game's thread with a signal of their own, which the game's thread lets in
// only while the console waits (atomically, in the terminal's ppoll), so
// a wake-up can never fall between deciding to wait and waiting. While
// nothing comes from a phone the game sleeps exactly as without a room.

#include <signal.h>

#include "room/room.h"
#include "screen/platform/terminal_console.h"

namespace qr {

// The game's thread and its wake-up: made on that thread, before the room's
// server starts and before the console.
class GameWaker {
  public:
    GameWaker();
    // Any thread: makes the game's current or next wait return.
    void wake() const;
    // The signal used, for the console to let in while it waits.
    static int signalNumber();

  private:
    pthread_t thread_;
};

class RoomConsole : public TerminalConsole {
  public:
    explicit RoomConsole(Room& room);
    ~RoomConsole() override;

    // What the room has for the game goes into the key stream here, which
    // every poll and every pass of a wait goes through.
    void present() override;
    PlayerDevices* playerDevices() override { return &room_; }

  private:
    Room& room_;
};

}  // namespace qr
