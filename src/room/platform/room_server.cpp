/*
 * Runs the room's web server on civetweb: it serves the phone page over HTTP and carries the
 * game's messages over a WebSocket. Civetweb's threads call the handlers here, which check the
 * peer, read each message and pass it to the Room. Replies go the other way: a sender thread waits
 * on the Room for outgoing messages and writes them to the phones. Both sides share the map of
 * open connections in Handlers, guarded by its mutex. The library must have loaded before any
 * other call is made, which start checks first.
 */
#include "room/platform/room_server.h"

#include <civetweb.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/loaded_library.h"
#include "room/addresses.h"
#include "room/phone_message.h"
#include "room/phone_page.h"

namespace qr {

namespace {

// civetweb's functions, from the library loaded at the first room: a run
// without one never loads it. Named as the library names them.
struct Civetweb {
    decltype(&::mg_get_header) mg_get_header = nullptr;
    decltype(&::mg_get_request_info) mg_get_request_info = nullptr;
    decltype(&::mg_get_server_ports) mg_get_server_ports = nullptr;
    decltype(&::mg_get_user_connection_data) mg_get_user_connection_data = nullptr;
    decltype(&::mg_init_library) mg_init_library = nullptr;
    decltype(&::mg_response_header_add) mg_response_header_add = nullptr;
    decltype(&::mg_response_header_send) mg_response_header_send = nullptr;
    decltype(&::mg_response_header_start) mg_response_header_start = nullptr;
    decltype(&::mg_set_request_handler) mg_set_request_handler = nullptr;
    decltype(&::mg_set_user_connection_data) mg_set_user_connection_data = nullptr;
    decltype(&::mg_set_websocket_handler) mg_set_websocket_handler = nullptr;
    decltype(&::mg_start2) mg_start2 = nullptr;
    decltype(&::mg_stop) mg_stop = nullptr;
    decltype(&::mg_websocket_write) mg_websocket_write = nullptr;
    decltype(&::mg_write) mg_write = nullptr;
    std::string failure;  // empty when every function is there

    // Each pointer takes its type from the civetweb header, so calls are checked as direct ones
    // would be; the name in quotes must be that of the same function. A function newly used needs
    // both a member and a line here.
    void findIn(LoadedLibrary& library) {
        library.find(mg_get_header, "mg_get_header");
        library.find(mg_get_request_info, "mg_get_request_info");
        library.find(mg_get_server_ports, "mg_get_server_ports");
        library.find(mg_get_user_connection_data, "mg_get_user_connection_data");
        library.find(mg_init_library, "mg_init_library");
        library.find(mg_response_header_add, "mg_response_header_add");
        library.find(mg_response_header_send, "mg_response_header_send");
        library.find(mg_response_header_start, "mg_response_header_start");
        library.find(mg_set_request_handler, "mg_set_request_handler");
        library.find(mg_set_user_connection_data, "mg_set_user_connection_data");
        library.find(mg_set_websocket_handler, "mg_set_websocket_handler");
        library.find(mg_start2, "mg_start2");
        library.find(mg_stop, "mg_stop");
        library.find(mg_websocket_write, "mg_websocket_write");
        library.find(mg_write, "mg_write");
    }
};

// The pointers may be called only when failure is empty. The other functions rely on start having
// checked that, since none of them runs before a server exists.
const Civetweb& civetweb() {
    return loadedOnce<Civetweb>("libcivetweb.so.1");
}

}  // namespace

// What the WebSocket callbacks get as their data pointer. The RoomServer owns it, and its
// destructor stops civetweb before this is freed.
struct RoomServer::Handlers {
    explicit Handlers(Room& room) : room(room) {}
    Room& room;
    // Atomic because several server threads may accept phones at once. It starts at 1, so a
    // connection with no number set, which reads as 0, matches no phone.
    std::atomic<std::uint64_t> nextPhone{1};
    // The open connections, so the sender writes only to a live one: a
    // connection leaves it, under the lock, before civetweb frees it.
    std::mutex connectionsMutex;
    std::map<std::uint64_t, mg_connection*> connections;
    // Times given to the room count from here on a steady clock, so a change of the system's time
    // does not move them.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

namespace {

using Handlers = RoomServer::Handlers;

bool samePeerRules(const mg_connection* conn) {
    const mg_request_info* info = civetweb().mg_get_request_info(conn);
    return info != nullptr && isHomeNetworkAddress(info->remote_addr);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A page of this room, and no other, may open its WebSocket: the Origin
// must name the very host the phone asked for.
bool originIsOurs(const mg_connection* conn) {
    const Civetweb& web = civetweb();
    const char* origin = web.mg_get_header(conn, "Origin");
    const char* host = web.mg_get_header(conn, "Host");
    // The limit on Host bounds the string built below from what the phone sent.
    if (origin == nullptr || host == nullptr || std::strlen(host) > 300) {
        return false;
    }
    return equalIgnoringCase(origin, std::string("http://") + host);
}

// Sends a complete plain-text reply and gives back its status, which the request handler returns
// in turn to tell civetweb that the request is dealt with. A length of -1 means that the header
// value ends at its null.
int refuse(mg_connection* conn, int status, const char* text) {
    const Civetweb& web = civetweb();
    web.mg_response_header_start(conn, status);
    web.mg_response_header_add(conn, "Content-Type", "text/plain; charset=utf-8", -1);
    web.mg_response_header_add(conn, "Content-Length", std::to_string(std::strlen(text)).c_str(),
                               -1);
    web.mg_response_header_send(conn);
    web.mg_write(conn, text, std::strlen(text));
    return status;
}

int servePage(mg_connection* conn, void* /*data*/) {
    const Civetweb& web = civetweb();
    if (!samePeerRules(conn)) {
        return refuse(conn, 403, "403\n");
    }
    // Not null here, because samePeerRules has already refused a connection without request
    // information.
    const mg_request_info* info = web.mg_get_request_info(conn);
    const std::string_view method = info->request_method != nullptr ? info->request_method : "";
    const PageFile* file = phonePageFile(info->local_uri != nullptr ? info->local_uri : "");
    // The path is looked up before the method, so a POST to an unknown path gets 404 and a POST to
    // "/" gets 405.
    if (file == nullptr) {
        return refuse(conn, 404, "404\n");
    }
    if (method != "GET" && method != "HEAD") {
        return refuse(conn, 405, "405\n");
    }
    web.mg_response_header_start(conn, 200);
    // Copied into a string because the library wants a null-terminated value; the temporary lives
    // until the call returns.
    web.mg_response_header_add(conn, "Content-Type", std::string(file->contentType).c_str(), -1);
    web.mg_response_header_add(conn, "Content-Length", std::to_string(file->body.size()).c_str(),
                               -1);
    web.mg_response_header_add(conn, "Content-Security-Policy", std::string(kPagePolicy).c_str(),
                               -1);
    web.mg_response_header_add(conn, "X-Content-Type-Options", "nosniff", -1);
    web.mg_response_header_add(conn, "Cache-Control", "no-store", -1);
    web.mg_response_header_add(conn, "Referrer-Policy", "no-referrer", -1);
    web.mg_response_header_send(conn);
    // HEAD gets the same headers, the full Content-Length among them, but no body.
    if (method == "GET") {
        web.mg_write(conn, file->body.data(), file->body.size());
    }
    return 200;
}

// The user data pointer holds the phone's number itself, not an address, so it must not be
// followed or freed.
std::uint64_t phoneOf(const mg_connection* conn) {
    return reinterpret_cast<std::uintptr_t>(civetweb().mg_get_user_connection_data(conn));
}

// Runs before the handshake, and 0 lets it go on. The number stored here is what phoneReady,
// phoneSends and phoneCloses later read back, so it has to be set before returning.
int phoneConnects(const mg_connection* conn, void* data) {
    if (!samePeerRules(conn) || !originIsOurs(conn)) {
        return 1;  // refused before the handshake
    }
    auto* handlers = static_cast<Handlers*>(data);
    const std::uint64_t phone = handlers->nextPhone.fetch_add(1);
    civetweb().mg_set_user_connection_data(
        conn, reinterpret_cast<void*>(static_cast<std::uintptr_t>(phone)));
    return 0;
}

void phoneReady(mg_connection* conn, void* data) {
    auto* handlers = static_cast<Handlers*>(data);
    const std::uint64_t phone = phoneOf(conn);
    {
        // The connection is listed before the room hears of the phone. The other way round, the
        // sender could take up a first reply, find no connection and drop it. The lock ends before
        // the room is called, so connectionsMutex is not held inside it.
        const std::lock_guard lock(handlers->connectionsMutex);
        handlers->connections[phone] = conn;
    }
    handlers->room.connected(phone);
}

// 1 keeps the connection, 0 closes it.
int phoneSends(mg_connection* conn, int bits, char* bytes, std::size_t length, void* data) {
    auto* handlers = static_cast<Handlers*>(data);
    // The low four bits are the frame's kind and 0x80 marks the last frame of a message: 0x81 is a
    // whole text, 0x01 the first piece of a longer one.
    const int opcode = bits & 0x0F;
    const bool whole = (bits & 0x80) != 0;
    if (opcode == MG_WEBSOCKET_OPCODE_PING || opcode == MG_WEBSOCKET_OPCODE_PONG) {
        return 1;
    }
    if (opcode != MG_WEBSOCKET_OPCODE_TEXT || !whole) {
        return 0;  // a close, binary data or a message in pieces
    }
    // The bytes need not end in a null, so the view takes its length from the call.
    const std::optional<PhoneMessage> message = readPhoneMessage(std::string_view(bytes, length));
    if (!message) {
        return 0;
    }
    handlers->room.received(phoneOf(conn), civetweb().mg_get_request_info(conn)->remote_addr,
                            *message, handlers->seconds());
    return 1;
}

void phoneCloses(const mg_connection* conn, void* data) {
    auto* handlers = static_cast<Handlers*>(data);
    const std::uint64_t phone = phoneOf(conn);
    {
        // Waits here while the sender is writing a batch. Once the entry is gone the sender cannot
        // find the connection, and civetweb may free it after this callback returns.
        const std::lock_guard lock(handlers->connectionsMutex);
        handlers->connections.erase(phone);
    }
    handlers->room.leave(phone);
}

std::string listeningPorts(const RoomOptions& options) {
    const std::string port = std::to_string(options.port);
    if (options.bind.empty()) {
        return port;
    }
    if (options.bind.find(':') != std::string::npos) {
        return "[" + options.bind + "]:" + port;
    }
    return options.bind + ":" + port;
}

}  // namespace

RoomServer::RoomServer(Room& room) : room_(room), handlers_(std::make_unique<Handlers>(room)) {}

std::unique_ptr<RoomServer> RoomServer::start(const RoomOptions& options, Room& room,
                                              std::string& error) {
    if (!civetweb().failure.empty()) {
        error = civetweb().failure;
        return nullptr;
    }
    civetweb().mg_init_library(0);
    std::unique_ptr<RoomServer> server(new RoomServer(room));
    // Kept in a variable because config holds only a pointer into it, which must stay valid
    // through mg_start2.
    const std::string ports = listeningPorts(options);
    // One thread a phone while it is connected, a few for the page itself.
    const std::array<const char*, 13> config = {"listening_ports",
                                                ports.c_str(),
                                                "num_threads",
                                                "12",
                                                "request_timeout_ms",
                                                "10000",
                                                "websocket_timeout_ms",
                                                "65000",
                                                "enable_keep_alive",
                                                "no",
                                                "max_request_size",
                                                "8192",
                                                nullptr};
    mg_callbacks callbacks{};
    // The library's own log lines would land on the game's screen.
    callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
    std::array<char, 256> text{};
    unsigned code = 0;
    mg_error_data failure{&code, text.data(), text.size()};
    mg_init_data init{&callbacks, nullptr, const_cast<const char**>(config.data())};

    // The server's threads take the mask of the one that starts them.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    // With every signal blocked, the server's threads and the sender take none meant for the
    // game's thread. The old mask is put back before either return below.
    pthread_sigmask(SIG_BLOCK, &all, &before);
    server->context_ = civetweb().mg_start2(&init, &failure);
    if (server->context_ != nullptr) {
        // The plain pointer stays good when the unique_ptr is handed to the caller, since the
        // object itself does not move, and the destructor joins the thread before the object goes.
        server->sender_ = std::thread([raw = server.get()] { raw->sendOutgoing(); });
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (server->context_ == nullptr) {
        // The library wrote its reason into text. Returning destroys the server object, and its
        // destructor also stops the room.
        error = text.data();
        return nullptr;
    }
    // Registered at "/", servePage gets the paths below it too and answers 404 for those that are
    // not in the page's table.
    civetweb().mg_set_request_handler(server->context_, "/", servePage, nullptr);
    civetweb().mg_set_websocket_handler(server->context_, "/sala", phoneConnects, phoneReady,
                                        phoneSends, phoneCloses, server->handlers_.get());
    return server;
}

// The sender thread's loop, which runs until waitOutgoing gives false. The lock is held over a
// whole batch, so no connection found in the map can be freed while it is written to. A message
// for a phone that has left is dropped.
void RoomServer::sendOutgoing() {
    std::vector<Outgoing> messages;
    while (room_.waitOutgoing(messages)) {
        const std::lock_guard lock(handlers_->connectionsMutex);
        for (const Outgoing& message : messages) {
            const auto found = handlers_->connections.find(message.phone);
            if (found != handlers_->connections.end()) {
                civetweb().mg_websocket_write(found->second, MG_WEBSOCKET_OPCODE_TEXT,
                                              message.text.data(), message.text.size());
            }
        }
    }
}

// The order matters. mg_stop waits for civetweb's threads, so no callback reaches the room or the
// handlers afterwards. Stopping the room then ends the sender's wait, and only after that can join
// return; a thread still joinable when its object is destroyed would end the program.
RoomServer::~RoomServer() {
    if (context_ != nullptr) {
        civetweb().mg_stop(context_);
    }
    room_.stop();
    if (sender_.joinable()) {
        sender_.join();
    }
}

// Asks the library for the port in use instead of repeating the option, and gives the first when
// there are several. Needs a started server.
int RoomServer::port() const {
    std::array<mg_server_port, 4> ports{};
    const int count =
        civetweb().mg_get_server_ports(context_, static_cast<int>(ports.size()), ports.data());
    return count > 0 ? ports[0].port : 0;
}

std::vector<std::string> localAddresses() {
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return found;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null pointer here, and reading its family would
        // crash.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET) {
            continue;  // the server listens on IPv4 unless told an address
        }
        std::array<char, NI_MAXHOST> host{};
        // NI_NUMERICHOST gives the digits without a name lookup. The size given fits IPv4 alone,
        // so letting other families past the test above means changing it too.
        if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host.data(), host.size(), nullptr, 0,
                        NI_NUMERICHOST) == 0) {
            found.emplace_back(host.data());
        }
    }
    freeifaddrs(list);
    return found;
}

}  // namespace qr
