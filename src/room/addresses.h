#pragma once
// Who may join the room, and how its address is shown: the rules alone,
// over address texts, so they can be tested without a network.

#include <string>
#include <string_view>
#include <vector>

namespace qr {

// True for an address of the home network: private IPv4 (10/8,
// 172.16/12, 192.168/16), link-local (169.254/16, fe80::/10), loopback
// (127/8, ::1), unique local IPv6 (fc00::/7), and IPv4 of those kinds
// written as IPv6 (::ffff:a.b.c.d). Anything else, and any text that is not
// an address, is refused.
bool isHomeNetworkAddress(std::string_view address);

// The address players type, in capitals: "HTTP://192.168.1.20:8737/";
// an IPv6 host goes in brackets.
std::string joinAddress(std::string_view host, int port);

// Of the machine's own addresses, the one to show: a home-network IPv4
// address that is not loopback first (192.168 before 10 before 172.16,
// then link-local), then any home IPv6 that is not link-local, then
// loopback. Empty when none is of the home network.
std::string shownHost(const std::vector<std::string>& addresses);

}  // namespace qr
