#pragma once
// What a phone may send the room: short text lines, read strictly. Anything
// else is malformed, and the room closes that phone's connection.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qr {

// No message of the room is longer; a longer one is malformed.
constexpr std::size_t kMostPhoneMessageBytes = 64;

enum class PhoneRequest {
    kCode,  // "CODIGO 4821": joins the room
    kTake,  // "JUGADOR 2": takes that player
    kKey,   // "TECLA x": one typed character (UTF-8), "TECLA INTRO" or "TECLA BORRAR"
    kPing,  // "PING": keeps an idle connection open
};

enum class PhoneKey { kCharacter, kEnter, kBackspace };

struct PhoneMessage {
    PhoneRequest request = PhoneRequest::kPing;
    std::string code;  // kCode: exactly four digits
    int player = 0;    // kTake: 1 to 4
    PhoneKey key = PhoneKey::kCharacter;
    char32_t character = 0;  // kKey with kCharacter: a printable character
};

// Null for a malformed message: too long, not UTF-8, an unknown word, a
// code that is not four digits, a player outside 1 to 4, a key that is not
// one printable character.
std::optional<PhoneMessage> readPhoneMessage(std::string_view text);

}  // namespace qr
