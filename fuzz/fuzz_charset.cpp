// Any bytes as the bank tool's text on its way to a terminal in Latin-1,
// Latin-9 or ASCII, written in pieces of any size: nothing crashes, no C1
// control code (0x80 to 0x9F) goes out, nor, in ASCII, any byte above 127.
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "questions/tool/charset_output.h"

namespace {

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const char* const kSets[] = {"ISO-8859-1", "ISO-8859-15", "ANSI_X3.4-1968"};
    const std::size_t set = data[0] % 3;
    const std::size_t piece = 1 + data[1] % 8;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::ostringstream bytes;
    {
        qr::CharsetOutput output(*bytes.rdbuf(), kSets[set]);
        std::ostream out(&output);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            out << text.substr(at, piece);
            out.flush();
        }
    }
    for (const char c : bytes.str()) {
        const auto b = static_cast<unsigned char>(c);
        require(!(b >= 0x80 && b < 0xA0));
        require(set != 2 || b < 0x80);
    }
    return 0;
}
