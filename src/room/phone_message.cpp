/*
 * Turns one text line from a phone into a PhoneMessage, or into nothing when any part of it is out
 * of form. The line is split at its first space into a word and a rest, and each word sets its own
 * demands on the rest. Typed characters go through oneCharacter, which decodes UTF-8 by hand and
 * refuses whatever is not one printable character.
 */
#include "room/phone_message.h"

#include <algorithm>

namespace qr {

namespace {

// True for an empty text as well, so the caller checks the length itself.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One whole UTF-8 character and nothing after it, in its shortest form.
std::optional<char32_t> oneCharacter(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() != length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each following byte adds six bits: C3 91 gives 0x03, then 0x03 * 64 + 0x11 = 0xD1, the
        // letter Ñ.
        value = (value << 6) | (next & 0x3F);
    }
    // The least value that needs each length, indexed by length. C1 81 decodes to 0x41, below
    // 0x80, so this long way of writing "A" is refused. Surrogates and values past the end of
    // Unicode go the same way.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    // Controls have keys of their own (INTRO, BORRAR) or none.
    if (value < 0x20 || (value >= 0x7F && value < 0xA0)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<PhoneMessage> readPhoneMessage(std::string_view text) {
    if (text.size() > kMostPhoneMessageBytes) {
        return std::nullopt;
    }
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // Tells "PING" from "PING " with a space after it, whose rest is empty too; the second is
    // refused.
    const bool hasRest = space != std::string_view::npos;
    PhoneMessage message;
    if (word == "PING" && !hasRest) {
        message.request = PhoneRequest::kPing;
        return message;
    }
    if (word == "CODIGO" && rest.size() == 4 && allDigits(rest)) {
        message.request = PhoneRequest::kCode;
        message.code = std::string(rest);
        return message;
    }
    if (word == "JUGADOR" && rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
        message.request = PhoneRequest::kTake;
        message.player = rest[0] - '0';
        return message;
    }
    // Since the split is at the first space, "TECLA" followed by two spaces leaves one space as
    // the rest: the space key.
    if (word == "TECLA" && hasRest) {
        message.request = PhoneRequest::kKey;
        if (rest == "INTRO") {
            message.key = PhoneKey::kEnter;
            return message;
        }
        if (rest == "BORRAR") {
            message.key = PhoneKey::kBackspace;
            return message;
        }
        if (const auto character = oneCharacter(rest)) {
            message.key = PhoneKey::kCharacter;
            message.character = *character;
            return message;
        }
    }
    return std::nullopt;
}

}  // namespace qr
