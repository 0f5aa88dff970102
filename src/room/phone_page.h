#pragma once
// The phone page, built into the program: the only files the room serves.

#include <string_view>

namespace qr {

struct PageFile {
    std::string_view contentType;
    std::string_view body;
};

// The file at a request's path ("/", "/sala.js", "/sala.css"), or null for
// any other path.
const PageFile* phonePageFile(std::string_view path);

// Sent with every file: the page loads nothing but its own files and talks
// to nothing but its own room.
inline constexpr std::string_view kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "form-action 'none'; frame-ancestors 'none'; base-uri 'none'";

}  // namespace qr
