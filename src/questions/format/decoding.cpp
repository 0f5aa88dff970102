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

// What a character set other than UTF-8 is to the converter and to the
// messages about its bytes.
struct Charset {
    const char* iconvName;
    std::size_t unit;  // bytes skipped past one that stands for nothing
    const char* badUnit;
    const char* unreadable;
};

constexpr Charset kWindows1252 = {
    "WINDOWS-1252", 1,
    mark("has the byte %1$s, which stands for no character in Windows-1252: remove it, or save "
         "the file as UTF-8"),
    mark("is not UTF-8, and this system cannot read Windows-1252: save it as UTF-8")};
constexpr Charset kUtf16Le = {
    "UTF-16LE", 2,
    mark("has %1$s, which stands for no character in UTF-16: remove it, or save the file as "
         "UTF-8"),
    mark("is in UTF-16, which this system cannot read: save it as UTF-8")};
constexpr Charset kUtf16Be = {"UTF-16BE", 2, kUtf16Le.badUnit, kUtf16Le.unreadable};

using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

// Bytes of another character set as UTF-8, by the C library's iconv. What
// stands for nothing there is left out, told once a line; a character cut
// off at the end is told too. The lines are counted in the text made, once
// it is whole: LF ends a line, or CR in a text that has no LF (an old
// Mac's, whose CRs become LFs only after).
std::string converted(std::string_view bytes, const Charset& charset,
                      std::vector<BankProblem>& problems) {
    const Converter converter(iconv_open("UTF-8", charset.iconvName), iconv_close);
    if (converter.get() == reinterpret_cast<void*>(-1)) {
        problems.push_back({0, tr(charset.unreadable)});
        return {};
    }
    struct Bad {
        std::size_t at;  // in the text made
        std::string unit;
    };
    std::vector<Bad> bad;
    std::string out;
    std::string block(4096, '\0');
    // iconv takes char* but never writes through the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* next = block.data();
        std::size_t outLeft = block.size();
        const std::size_t done = iconv(converter.get(), &in, &inLeft, &next, &outLeft);
        out.append(block.data(), block.size() - outLeft);
        if (done != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        const std::size_t skipped = std::min(inLeft, charset.unit);
        std::string unit;
        for (std::size_t i = 0; i < skipped; ++i) {
            unit += escapedByte(static_cast<std::uint8_t>(in[i]));
        }
        bad.push_back({out.size(), std::move(unit)});
        in += skipped;
        inLeft -= skipped;
    }
    const char lineEnd = out.find('\n') != std::string::npos ? '\n' : '\r';
    long line = 1;
    std::size_t counted = 0;
    long toldLine = 0;
    for (const Bad& b : bad) {
        line += static_cast<long>(std::count(out.begin() + static_cast<long>(counted),
                                             out.begin() + static_cast<long>(b.at), lineEnd));
        counted = b.at;
        if (line != toldLine) {  // once a line is enough
            problems.push_back({line, fill(tr(charset.badUnit), b.unit)});
            toldLine = line;
        }
    }
    return out;
}

// UTF-16 by its byte order mark, or, without one, by the zero bytes that
// every Latin letter has in it on the same side: Excel's "Unicode text".
const Charset* utf16Of(std::string_view& bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        bytes.remove_prefix(2);
        return &kUtf16Le;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        bytes.remove_prefix(2);
        return &kUtf16Be;
    }
    constexpr std::size_t kLooked = 4096;
    const std::size_t pairs = std::min(bytes.size(), kLooked) / 2;
    std::size_t evenZeros = 0;
    std::size_t oddZeros = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == '\0';
        oddZeros += bytes[2 * i + 1] == '\0';
    }
    if (pairs == 0 || std::max(evenZeros, oddZeros) * 2 < pairs ||
        std::min(evenZeros, oddZeros) * 8 > pairs) {
        return nullptr;
    }
    return oddZeros > evenZeros ? &kUtf16Le : &kUtf16Be;
}

void oldMacLineEnds(std::string& text) {
    if (text.find('\n') == std::string::npos) {
        std::replace(text.begin(), text.end(), '\r', '\n');
    }
}

}  // namespace

SourceText decodeSource(std::string_view bytes) {
    SourceText decoded;
    if (const Charset* utf16 = utf16Of(bytes)) {
        decoded.encoding = utf16 == &kUtf16Le ? SourceEncoding::utf16le : SourceEncoding::utf16be;
        decoded.utf8 = converted(bytes, *utf16, decoded.problems);
        oldMacLineEnds(decoded.utf8);
        return decoded;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);  // a byte order mark some editors put first
    }
    std::string text(bytes);
    oldMacLineEnds(text);
    if (validUtf8(text)) {
        decoded.utf8 = std::move(text);
        return decoded;
    }
    decoded.encoding = SourceEncoding::windows1252;
    decoded.utf8 = converted(text, kWindows1252, decoded.problems);
    decoded.notes.emplace_back(
        tr("read as Windows-1252, as spreadsheets save CSV on Windows; if "
           "a letter comes out wrong, save the file as UTF-8"));
    return decoded;
}

}  // namespace qr
