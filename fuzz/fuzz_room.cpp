// Whatever phones send the room, in any order with what the game does: the
// messages are read strictly, and the room holds its rules. Each input line
// is one event: "!" and a letter is the game's or the server's (a phone
// connects or goes, a turn, the gate opening or closing), anything else a
// message from the phone its first byte names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "room/phone_message.h"
#include "room/room.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    int wakes = 0;
    qr::Room room("1234", [&wakes] { ++wakes; });
    int open = 0;
    double now = 0;
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        now += 1.5;
        if (line.size() >= 3 && line[0] == '!') {
            const int n = static_cast<unsigned char>(line[2]) % 6;  // 0 to 5: beyond 1 to 4 too
            switch (line[1]) {
                case 'c':
                    room.connected(static_cast<std::uint64_t>(n));
                    break;
                case 'l':
                    room.leave(static_cast<std::uint64_t>(n));
                    break;
                case 'p':
                    room.playersAre(std::vector<std::string>(static_cast<std::size_t>(n), "ANA"));
                    break;
                case 't':
                    room.turnBegins(n);
                    break;
                case 'q':
                    room.questionAsked(n, std::string(line.substr(3)), n * 20);
                    break;
                case 'o':
                    room.keysOpen(n);
                    open = n;
                    break;
                case 'x':
                    room.keysClosed();
                    open = 0;
                    break;
                case 'j':
                    room.turnJudged(n, "CASI", std::string(line.substr(3)), 25, 25);
                    break;
                case 'f':
                    room.gameOver();
                    break;
                default:
                    break;
            }
            continue;
        }
        if (line.empty()) {
            continue;
        }
        const auto phone = static_cast<std::uint64_t>(static_cast<unsigned char>(line[0]) % 6);
        const std::optional<qr::PhoneMessage> message = qr::readPhoneMessage(line.substr(1));
        if (!message) {
            continue;
        }
        require(line.size() - 1 <= qr::kMostPhoneMessageBytes);
        if (message->request == qr::PhoneRequest::kCode) {
            require(message->code.size() == 4);
        }
        if (message->request == qr::PhoneRequest::kTake) {
            require(message->player >= 1 && message->player <= 4);
        }
        const int wakesBefore = wakes;
        room.received(phone, (phone & 1) != 0 ? "10.0.0.1" : "10.0.0.2", *message, now);
        const std::vector<std::string> keys = room.takeKeys();
        // A key reaches the game only from the open entry's own phone, and
        // is one the line editor reads: one byte, never a zero.
        if (!keys.empty()) {
            require(open != 0 && room.playerOf(phone) == open && room.joined(phone));
            require(wakes > wakesBefore);
        }
        for (const std::string& key : keys) {
            require(key.size() == 1 && key[0] != '\0');
        }
        const std::vector<qr::Outgoing> sent = room.takeOutgoing();
        require(sent.size() <= qr::Room::kMostOutgoing);
        for (const qr::Outgoing& out : sent) {
            require(out.text.size() >= 2 && out.text.front() == '{' && out.text.back() == '}');
        }
    }
    return 0;
}
