/*
 * Sorts address texts into home-network kinds and builds the address text shown to players. Each
 * text is parsed to bytes by ipv4 or ipv6, and kindOf compares the leading bits of those bytes.
 * The membership test and the choice of address to show both rest on kindOf, so a range changed
 * there changes both. Nothing here keeps state or asks the network.
 */
#include "room/addresses.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace qr {

namespace {

std::optional<std::array<std::uint8_t, 4>> ipv4(std::string_view text) {
    if (text.size() >= INET_ADDRSTRLEN) {
        return std::nullopt;
    }
    // inet_pton needs a null-terminated string, which a string_view does not promise.
    const std::string copy(text);
    std::array<std::uint8_t, 4> bytes{};
    if (inet_pton(AF_INET, copy.c_str(), bytes.data()) != 1) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::array<std::uint8_t, 16>> ipv6(std::string_view text) {
    if (text.size() >= INET6_ADDRSTRLEN) {
        return std::nullopt;
    }
    const std::string copy(text);
    std::array<std::uint8_t, 16> bytes{};
    if (inet_pton(AF_INET6, copy.c_str(), bytes.data()) != 1) {
        return std::nullopt;
    }
    return bytes;
}

enum class Kind { kOutside, kLoopback, kLinkLocal, kPrivate };

Kind kindOf(const std::array<std::uint8_t, 4>& a) {
    if (a[0] == 127) {
        return Kind::kLoopback;
    }
    if (a[0] == 169 && a[1] == 254) {
        return Kind::kLinkLocal;
    }
    // The mask keeps the high four bits of the second byte, so 172.16 to 172.31 match and 172.32
    // does not.
    if (a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168)) {
        return Kind::kPrivate;
    }
    return Kind::kOutside;
}

Kind kindOf(const std::array<std::uint8_t, 16>& a) {
    const bool mapped = std::all_of(a.begin(), a.begin() + 10, [](auto b) { return b == 0; }) &&
                        a[10] == 0xFF && a[11] == 0xFF;
    if (mapped) {
        return kindOf(std::array<std::uint8_t, 4>{a[12], a[13], a[14], a[15]});
    }
    const bool loopback =
        std::all_of(a.begin(), a.begin() + 15, [](auto b) { return b == 0; }) && a[15] == 1;
    if (loopback) {
        return Kind::kLoopback;
    }
    // Ten bits are fixed here, so the second byte may run from 0x80 to 0xBF.
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) {
        return Kind::kLinkLocal;
    }
    if ((a[0] & 0xFE) == 0xFC) {
        return Kind::kPrivate;
    }
    return Kind::kOutside;
}

Kind kindOf(std::string_view address) {
    if (const auto four = ipv4(address)) {
        return kindOf(*four);
    }
    if (const auto six = ipv6(address)) {
        return kindOf(*six);
    }
    return Kind::kOutside;
}

// Lower is shown first; kNever is never shown.
constexpr int kNever = 100;
int rank(const std::string& address) {
    if (const auto a = ipv4(address)) {
        switch (kindOf(*a)) {
            case Kind::kPrivate:
                return (*a)[0] == 192 ? 0 : (*a)[0] == 10 ? 1 : 2;
            case Kind::kLinkLocal:
                return 3;
            case Kind::kLoopback:
                return 6;
            case Kind::kOutside:
                return kNever;
        }
    }
    switch (kindOf(address)) {
        case Kind::kPrivate:
            return 4;
        case Kind::kLoopback:
            return 7;
        case Kind::kLinkLocal:  // needs a zone a phone cannot type
        case Kind::kOutside:
            return kNever;
    }
    return kNever;
}

}  // namespace

bool isHomeNetworkAddress(std::string_view address) {
    return kindOf(address) != Kind::kOutside;
}

std::string joinAddress(std::string_view host, int port) {
    std::string text = "HTTP://";
    const bool six = host.find(':') != std::string_view::npos;
    if (six) {
        text += '[';
    }
    for (const char c : host) {
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (six) {
        text += ']';
    }
    text += ':' + std::to_string(port) + '/';
    return text;
}

std::string shownHost(const std::vector<std::string>& addresses) {
    std::string best;
    int bestRank = kNever;
    for (const std::string& address : addresses) {
        const int r = rank(address);
        // The strict comparison keeps the first of equals, and an address ranked kNever cannot
        // replace the empty start.
        if (r < bestRank) {
            best = address;
            bestRank = r;
        }
    }
    return best;
}

}  // namespace qr
