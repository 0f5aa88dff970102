#include "questions/tool/charset_output.h"

#include <langinfo.h>

#include <cstdio>

#include "i18n/messages.h"
#include "questions/format/text.h"

namespace qr {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Past this many bytes waiting, they go out even without a line end.
constexpr std::size_t kWaitingMost = 4096;

bool isUtf8(const std::string& charset) {
    return charset == "UTF-8" || charset == "utf8" || charset == "UTF8";
}

}  // namespace

CharsetOutput::CharsetOutput(std::streambuf& target, const std::string& charset)
    : target_(target),
      utf8_(isUtf8(charset)),
      converter_(utf8_ ? kNoConverter : iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8")) {}

CharsetOutput::~CharsetOutput() {
    send(true);
    target_.pubsync();
    if (converter_ != kNoConverter) {
        iconv_close(converter_);
    }
}

CharsetOutput::int_type CharsetOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    pending_ += traits_type::to_char_type(c);
    if (pending_.back() == '\n' || pending_.size() > kWaitingMost) {
        send(false);
    }
    return c;
}

std::streamsize CharsetOutput::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.find('\n') != std::string::npos || pending_.size() > kWaitingMost) {
        send(false);
    }
    return count;
}

int CharsetOutput::sync() {
    send(false);
    return target_.pubsync();
}

void CharsetOutput::send(bool all) {
    if (utf8_) {
        target_.sputn(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        pending_.clear();
        return;
    }
    std::size_t at = 0;
    while (at < pending_.size()) {
        const TextChar c = characterAt(pending_, at);
        if (c.length == 0) {
            // A character cut off at the end may yet be finished.
            const std::size_t rest = pending_.size() - at;
            const auto lead = static_cast<unsigned char>(pending_[at]);
            const std::size_t needs = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (!all && rest < needs && lead >= 0xC2 && lead <= 0xF4) {
                break;
            }
            const std::string escape = escapedByte(lead);
            target_.sputn(escape.data(), static_cast<std::streamsize>(escape.size()));
            ++at;
            continue;
        }
        sendCharacter(std::string_view(pending_).substr(at, c.length), c.code);
        at += c.length;
    }
    pending_.erase(0, at);
}

void CharsetOutput::sendCharacter(std::string_view utf8, char32_t code) {
    if (code < 0x80) {
        target_.sputc(static_cast<char>(code));
        return;
    }
    if (code < 0xA0) {  // a C1 control: never raw
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(code));
        target_.sputn(escape, 6);
        return;
    }
    char converted[32];
    char* in = const_cast<char*>(utf8.data());  // iconv never writes through it
    std::size_t inLeft = utf8.size();
    char* out = converted;
    std::size_t outLeft = sizeof converted;
    if (converter_ == kNoConverter) {  // a set iconv does not know: ASCII alone is safe
        target_.sputc('?');
        return;
    }
    const bool done =
        iconv(converter_, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);  // no state carried on
    if (!done || inLeft != 0) {
        target_.sputc('?');
        return;
    }
    for (char* byte = converted; byte < out; ++byte) {
        // What a converter gives in 0x80 to 0x9F (a Windows code page) stays
        // a C1 control to a terminal in another set: not sent.
        const auto value = static_cast<unsigned char>(*byte);
        target_.sputc(value >= 0x80 && value < 0xA0 ? '?' : *byte);
    }
}

std::string localeCharset() {
    return nl_langinfo(CODESET);
}

void messagesInUtf8() {
#ifdef QUIZROOM_GETTEXT
    bind_textdomain_codeset(kTextDomain, "UTF-8");
#endif
}

}  // namespace qr
