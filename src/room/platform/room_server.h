#pragma once
// The room's HTTP and WebSocket server, over civetweb (loaded when the
// first room opens, so a game without one never loads it): serves the phone
// page's own files and nothing else, lets in only peers of the home
// network, checks each WebSocket's Origin against its Host, and reads the
// phones' short messages, closing only the connection that sends a
// malformed or oversized one. Its threads run with every signal blocked,
// so a signal reaches the game's thread, and ends the server with it.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "room/room.h"

struct mg_context;

namespace qr {

struct RoomOptions {
    int port = 8737;   // 0: any free port
    std::string bind;  // empty: every IPv4 address of the machine
};

class RoomServer {
  public:
    // Null, with the reason in error, when the port cannot be had.
    static std::unique_ptr<RoomServer> start(const RoomOptions& options, Room& room,
                                             std::string& error);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // The port listened on (the one the system chose for port 0).
    int port() const;

    struct Handlers;  // the callbacks' side, in the source file

  private:
    explicit RoomServer(Room& room);
    // Writes what the room has for the phones, on a thread of its own, so a
    // slow phone never holds up the game.
    void sendOutgoing();

    Room& room_;
    std::unique_ptr<Handlers> handlers_;
    mg_context* context_ = nullptr;
    std::thread sender_;
};

// The machine's own addresses, as texts, for shownHost.
std::vector<std::string> localAddresses();

}  // namespace qr
