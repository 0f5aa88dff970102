#include "questions/format/decoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "i18n/messages.h"
#include "questions/format/text.h"

namespace qr {
namespace {

bool validUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const TextChar c = characterAt(text, at);
        if (c.length == 0) {
            return false;
        }
        at += c.length;
    }
    return true;
}

using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

// Bytes of Windows-1252 as UTF-8, by the C library's iconv. The bytes that
// stand for nothing there are left out, each told at its line.
std::string fromWindows1252(std::string_view bytes, std::vector<BankProblem>& problems) {
    const Converter converter(iconv_open("UTF-8", "WINDOWS-1252"), iconv_close);
    if (converter.get() == reinterpret_cast<void*>(-1)) {
        problems.push_back(
            {0, tr("is not UTF-8, and this system cannot read Windows-1252: save it as UTF-8")});
        return {};
    }
    std::string out;
    std::string block(4096, '\0');
    // iconv takes char* but never writes through the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // The line of the byte at counted, counted on from one byte told to the
    // next, so that a file full of such bytes is read as fast as any other.
    long line = 1;
    std::size_t counted = 0;
    long toldLine = 0;
    while (inLeft > 0) {
        char* next = block.data();
        std::size_t outLeft = block.size();
        const std::size_t done = iconv(converter.get(), &in, &inLeft, &next, &outLeft);
        out.append(block.data(), block.size() - outLeft);
        if (done != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        const auto at = static_cast<std::size_t>(in - bytes.data());
        line += static_cast<long>(std::count(bytes.begin() + static_cast<long>(counted),
                                             bytes.begin() + static_cast<long>(at), '\n'));
        counted = at;
        if (line != toldLine) {  // once a line is enough
            problems.push_back({line, fill(tr("has the byte %1$s, which stands for no character in "
                                              "Windows-1252: remove it, or save the file as UTF-8"),
                                           escapedByte(static_cast<std::uint8_t>(bytes[at])))});
            toldLine = line;
        }
        ++in;
        --inLeft;
    }
    return out;
}

}  // namespace

SourceText decodeSource(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);  // a byte order mark some editors put first
    }
    SourceText decoded;
    std::string text(bytes);
    if (text.find('\n') == std::string::npos) {
        std::replace(text.begin(), text.end(), '\r', '\n');  // an old Mac's line ends
    }
    if (validUtf8(text)) {
        decoded.utf8 = std::move(text);
        return decoded;
    }
    decoded.utf8 = fromWindows1252(text, decoded.problems);
    decoded.notes.emplace_back(tr("read as Windows-1252; save as UTF-8 to silence this note"));
    return decoded;
}

}  // namespace qr
