// The bank tool's text leaving in the locale's character set.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "questions/tool/charset_output.h"

namespace qr {
namespace {

std::string through(const std::string& charset, const std::vector<std::string>& pieces) {
    std::ostringstream bytes;
    {
        CharsetOutput output(*bytes.rdbuf(), charset);
        std::ostream out(&output);
        for (const std::string& piece : pieces) {
            out << piece;
            out.flush();  // as the error output flushes after every piece
        }
    }
    return bytes.str();
}

bool c1OrAbove(const std::string& bytes, unsigned char from) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 0x80 && b < 0xA0) || b >= from) {
            return true;
        }
    }
    return false;
}

TEST(BankOutput, EachCharacterInTheLocalesOwnSetNeverAControl) {
    const std::string text = "«¿Sí?» ñ “x” € \xC2\x85 \xE1 fin\n";  // a C1 control, a broken byte
    struct Case {
        const char* charset;
        std::string bytes;  // exactly, where the set holds every character
    };
    const Case cases[] = {
        {"UTF-8", text},        {"ISO-8859-1", ""},  {"ISO-8859-15", ""},
        {"ANSI_X3.4-1968", ""}, {"NO-SUCH-SET", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        const std::string bytes = through(c.charset, {text});
        if (!c.bytes.empty()) {
            EXPECT_EQ(bytes, c.bytes);
            continue;
        }
        const bool latin = std::string(c.charset).rfind("ISO-8859", 0) == 0;
        EXPECT_FALSE(c1OrAbove(bytes, latin ? 0xFF : 0x80)) << bytes;
        EXPECT_NE(bytes.find("\\u0085 \\xE1 fin\n"), std::string::npos) << bytes;
        if (latin) {
            EXPECT_EQ(bytes.substr(0, 9), "\xAB\xBFS\xED?\xBB \xF1 ") << bytes;
        }
    }
    EXPECT_EQ(through("ISO-8859-15", {"€"}), "\xA4");
    // Windows' own sets put letters in 0x80 to 0x9F, which a terminal takes
    // for controls.
    EXPECT_FALSE(c1OrAbove(through("WINDOWS-1252", {"€ “x” Ž"}), 0xFF));
    EXPECT_EQ(through("ISO-8859-1", {"“x”"}), "\"x\"");
    EXPECT_EQ(through("ANSI_X3.4-1968", {"¿Sí?\n"}).find_first_of("\x80\xFF"), std::string::npos);
}

// A character split between two writes is sent whole, once both are in.
TEST(BankOutput, ACharacterSplitBetweenWritesIsSentWhole) {
    EXPECT_EQ(through("ISO-8859-1", {"S\xC3", "\xAD\n"}), "S\xED\n");
    EXPECT_EQ(through("ISO-8859-1", {"\xE2\x80", "\x9C", "\n"}), "\"\n");
    // Cut off for good at the end: told as a byte.
    EXPECT_EQ(through("ISO-8859-1", {"S\xC3"}), "S\\xC3");
}

}  // namespace
}  // namespace qr
