// The room's server on loopback, spoken to byte by byte: only the page's
// own files, a WebSocket only from the room's own page, and a malformed or
// oversized message closes that connection and no other.
#include "room/platform/room_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "i18n/messages.h"
#include "room/room.h"

namespace qr {
namespace {

// A plain blocking TCP socket to loopback. It owns the descriptor and closes it when destroyed,
// which is why copying is deleted: two copies would close the same number twice.
class Client {
  public:
    explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL matters when the server has already closed: without it the write could raise
    // SIGPIPE and end the whole test program.
    void sendBytes(const std::string& bytes) const {
        (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // What comes within the seconds, up to the first blank line when head
    // is set, or up to the text awaited; empty when the server closed at once.
    std::string receive(double seconds, bool head = false, const std::string& awaited = {}) const {
        std::string got;
        pollfd p{fd_, POLLIN, 0};
        // The wait starts anew for each chunk, so seconds limits the silence between chunks and
        // not the whole call.
        while (poll(&p, 1, static_cast<int>(seconds * 1000)) > 0) {
            std::array<char, 4096> buffer{};
            const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
            // Zero is an orderly close and a negative value an error; both set closed_. Running
            // out of time leaves it as it was, so closed() tells a dropped connection from a quiet
            // one.
            if (n <= 0) {
                closed_ = true;
                break;
            }
            got.append(buffer.data(), static_cast<std::size_t>(n));
            if (head && got.find("\r\n\r\n") != std::string::npos) {
                break;
            }
            if (!awaited.empty() && got.find(awaited) != std::string::npos) {
                break;
            }
        }
        return got;
    }
    bool closed() const { return closed_; }

  private:
    int fd_;
    bool connected_ = false;
    mutable bool closed_ = false;
};

std::string get(int port, const std::string& path) {
    Client c(port);
    // Connection: close asks the server to end the connection after its answer, so the read can
    // finish then and not after two idle seconds.
    c.sendBytes("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return c.receive(2.0);
}

// A masked client frame, as a browser sends it.
std::string frame(const std::string& payload, int opcode = 1) {
    // The top bit marks the final frame of a message: 0x81 for a whole text message, 0x82 for a
    // binary one.
    std::string f(1, static_cast<char>(0x80 | opcode));
    const std::size_t n = payload.size();
    if (n < 126) {
        // The top bit here says the payload is masked; the 11 bytes of CODIGO 4821 give 0x8B.
        f += static_cast<char>(0x80 | n);
    } else {
        // 126 announces a 16-bit length, high byte first: 200 becomes 0x00 0xC8. Payloads over
        // 65535 bytes do not fit this form.
        f += static_cast<char>(0x80 | 126);
        f += static_cast<char>(n >> 8);
        f += static_cast<char>(n & 0xFF);
    }
    const std::string mask = "\x11\x22\x33\x44";
    f += mask;
    for (std::size_t i = 0; i < n; ++i) {
        f += static_cast<char>(payload[i] ^ mask[i % 4]);
    }
    return f;
}

// One piece of a message in pieces; the first has the message's opcode.
std::string fragment(const std::string& payload, int opcode, bool last) {
    std::string f = frame(payload, opcode);
    if (!last) {
        // Clearing the top bit says that more pieces follow, so 0x81 becomes 0x01. Later pieces
        // carry opcode 0, the continuation.
        f[0] = static_cast<char>(f[0] & 0x7F);
    }
    return f;
}

std::string upgrade(int port, const std::string& origin) {
    std::string request = "GET /sala HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n";
    if (!origin.empty()) {
        request += "Origin: " + origin + "\r\n";
    }
    return request + "\r\n";
}

// room is declared above server so that the server is destroyed first. Port 0 lets the system
// choose a free port, which is read back after the start; on failure server stays null, so tests
// check it before using port.
struct Served {
    Room room{"4821", [] {}};
    std::unique_ptr<RoomServer> server;
    int port = 0;
    Served() {
        std::string error;
        server = RoomServer::start({0, "127.0.0.1"}, room, error);
        if (server) {
            port = server->port();
        }
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
};

TEST(RoomServer, ServesThePagesOwnFilesAndNoOther) {
    Served s;
    ASSERT_TRUE(s.server);
    const std::string page = get(s.port, "/");
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0U) << page;
    EXPECT_NE(page.find("Content-Security-Policy: default-src 'none'"), std::string::npos);
    EXPECT_NE(page.find("data-sala=\"codigo\""), std::string::npos);
    EXPECT_EQ(get(s.port, "/sala.js").rfind("HTTP/1.1 200", 0), 0U);
    for (const char* path : {"/index.html", "/../../etc/passwd", "/%2e%2e/etc/passwd", "/sala.js/",
                             "/etc/passwd", "/favicon.ico"}) {
        const std::string answer = get(s.port, path);
        EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0U) << path << "\n" << answer;
    }
}

// The locale the game takes from a Spanish environment leaves HTTP alone:
// civetweb writes its dates with strftime, and a phone's browser reads only
// English names of days and months.
TEST(RoomServer, ItsDatesAreHttpDatesUnderASpanishLocale) {
    const char* was = std::getenv("LC_ALL");
    // Copied into a string because a later setenv may invalidate the pointer getenv gave.
    const std::optional<std::string> previous =
        was ? std::optional<std::string>(was) : std::nullopt;
    if (std::setlocale(LC_ALL, "es_ES.UTF-8") == nullptr) {
        GTEST_SKIP() << "the es_ES.UTF-8 locale is not generated (./dev generates it)";
    }
    // The call above only probes whether the locale exists; going back to C keeps it from being in
    // force before startMessagesIn runs.
    std::setlocale(LC_ALL, "C");
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    startMessagesIn("/nonexistent");
    std::string page;
    {
        Served s;
        // No assertion here: a fatal one would return with the Spanish environment still set for
        // later tests. A failed start leaves page empty, and the date search then fails.
        if (s.server) {
            page = get(s.port, "/");
        }
    }
    std::setlocale(LC_ALL, "C");
    if (previous) {
        setenv("LC_ALL", previous->c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    const std::regex date(
        "\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} [0-9:]{8} GMT\r\n");
    EXPECT_TRUE(std::regex_search(page, date)) << page.substr(0, page.find("\r\n\r\n"));
}

TEST(RoomServer, AWebSocketOnlyFromTheRoomsOwnPage) {
    Served s;
    ASSERT_TRUE(s.server);
    // No origin, another host, the right host with another port, the right port with another
    // scheme, and the literal null: scheme, host and port must all match.
    const std::vector<std::string> foreign = {"", "http://evil.example", "http://127.0.0.1:1",
                                              "https://127.0.0.1:" + std::to_string(s.port),
                                              "null"};
    for (const std::string& origin : foreign) {
        Client c(s.port);
        c.sendBytes(upgrade(s.port, origin));
        // Refused: civetweb keeps such a connection open without an answer.
        EXPECT_EQ(c.receive(0.5, true).find("101"), std::string::npos) << origin;
    }
    // The same request with the right origin is upgraded, so the refusals above come from the
    // origin alone.
    Client c(s.port);
    c.sendBytes(upgrade(s.port, s.origin()));
    EXPECT_EQ(c.receive(2.0, true).rfind("HTTP/1.1 101", 0), 0U);
}

TEST(RoomServer, ABadMessageClosesThatPhoneAloneAndTheCodeStillWorks) {
    struct Bad {
        const char* what;
        std::string bytes;
    };
    Served s;
    ASSERT_TRUE(s.server);
    // The binary case has a valid text and is refused for its opcode. The pieces hold 7, 100 and 4
    // bytes, 111 once joined.
    const Bad bad[] = {
        {"too long", frame(std::string(200, 'A'))},
        {"malformed", frame("HOLA")},
        {"binary", frame("CODIGO 4821", 2)},
        // A long message in pieces: civetweb joins the pieces, and the whole is refused.
        {"in pieces", fragment("CODIGO ", 1, false) + fragment(std::string(100, '1'), 0, false) +
                          fragment("4821", 0, true)},
    };
    for (const Bad& b : bad) {
        Client good(s.port);
        good.sendBytes(upgrade(s.port, s.origin()));
        ASSERT_EQ(good.receive(2.0, true).rfind("HTTP/1.1 101", 0), 0U);
        Client offender(s.port);
        offender.sendBytes(upgrade(s.port, s.origin()));
        ASSERT_EQ(offender.receive(2.0, true).rfind("HTTP/1.1 101", 0), 0U);
        offender.sendBytes(b.bytes);
        offender.receive(3.0);
        EXPECT_TRUE(offender.closed()) << b.what;
        // Sent after the offender is gone, so the reply proves both that this connection survived
        // and that the code is still accepted.
        good.sendBytes(frame("CODIGO 4821"));
        EXPECT_NE(good.receive(2.0, false, R"({"t":"dentro"})").find(R"({"t":"dentro"})"),
                  std::string::npos)
            << b.what;
        EXPECT_FALSE(good.closed()) << b.what;
    }
}

TEST(RoomServer, APortInUseIsToldAndNotTaken) {
    Served first;
    ASSERT_TRUE(first.server);
    Room room("1111", [] {});
    std::string error;
    // first still listens on this port, so the start must give back null and fill in error.
    EXPECT_FALSE(RoomServer::start({first.port, "127.0.0.1"}, room, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qr
