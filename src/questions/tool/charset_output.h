#pragma once
// The bank tool's text on its way out, in the character set of the user's
// locale. Inside the tool every text is UTF-8, the catalogue's messages
// included (messagesInUtf8), so that a message can quote a source's text
// whatever the locale; an output in another set (Latin-1, ASCII) gets its
// own bytes: each character converted by the C library's iconv, or
// transliterated ("“" as "), or "?", and never a C1 control code (0x80 to
// 0x9F), which a terminal outside UTF-8 would obey.

#include <iconv.h>

#include <streambuf>
#include <string>

namespace qr {

class CharsetOutput : public std::streambuf {
  public:
    // charset as nl_langinfo(CODESET) names it: "UTF-8", "ISO-8859-1",
    // "ANSI_X3.4-1968" (ASCII).
    CharsetOutput(std::streambuf& target, const std::string& charset);
    ~CharsetOutput() override;
    CharsetOutput(const CharsetOutput&) = delete;
    CharsetOutput& operator=(const CharsetOutput&) = delete;

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    // Sends the whole characters waiting, and the broken rest too when all.
    void send(bool all);
    void sendCharacter(std::string_view utf8, char32_t code);

    std::streambuf& target_;
    bool utf8_ = false;
    iconv_t converter_;
    std::string pending_;
};

// The character set of the locale in effect (after setlocale).
std::string localeCharset();

// The catalogue's messages in UTF-8 from now on, whatever the locale.
void messagesInUtf8();

}  // namespace qr
