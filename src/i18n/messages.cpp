#include "i18n/messages.h"

#include <clocale>
#include <filesystem>
#include <system_error>

#ifndef QUIZROOM_LOCALEDIR
#define QUIZROOM_LOCALEDIR "/usr/local/share/locale"
#endif

namespace qr {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the place %N$s or %N$d at the start of text (0 when it is
// none), with N in number.
std::size_t placeAt(std::string_view text, std::size_t& number) {
    std::size_t i = 1;
    number = 0;
    while (i < text.size() && isDigit(text[i]) && i < 4) {
        number = number * 10 + static_cast<std::size_t>(text[i] - '0');
        ++i;
    }
    if (i == 1 || number == 0 || i + 1 >= text.size() || text[i] != '$' ||
        (text[i + 1] != 's' && text[i + 1] != 'd')) {
        return 0;
    }
    return i + 2;
}

bool holdsCatalogue(const std::filesystem::path& directory) {
    std::error_code error;
    for (std::filesystem::directory_iterator language(directory, error), end;
         !error && language != end; language.increment(error)) {
        if (std::filesystem::is_regular_file(
                language->path() / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), error)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string fillIn(std::string_view pattern, const std::string* values, std::size_t count) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t number = 0;
        const std::size_t length = placeAt(pattern.substr(i), number);
        if (length == 0 || number > count) {
            out += '%';
            continue;
        }
        out += values[number - 1];
        i += length - 1;
    }
    return out;
}

bool spanishLocale(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* value : {lcAll, lcCtype, lang}) {
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const std::string_view name(value);
        return name.substr(0, 2) == "es" &&
               (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
    }
    return false;
}

std::string catalogueDirectory(const std::string& executablePath) {
    namespace fs = std::filesystem;
    if (!executablePath.empty()) {
        // The game sits one folder below the build tree's share/, the bank
        // tool two; an install puts both in bin/, beside share/.
        fs::path directory = fs::path(executablePath).parent_path();
        for (int up = 0; up < 2 && !directory.empty(); ++up) {
            const fs::path candidate = (directory / ".." / "share" / "locale").lexically_normal();
            if (holdsCatalogue(candidate)) {
                return candidate.string();
            }
            directory = directory.parent_path();
        }
    }
    return QUIZROOM_LOCALEDIR;
}

void startMessages(const std::string& executablePath) {
    // The program as the system knows it, since argv[0] may be a bare name
    // found on the PATH.
    std::error_code error;
    const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    startMessagesIn(catalogueDirectory(error ? executablePath : running.string()));
}

void startMessagesIn(const std::string& catalogues) {
    // Only what the programs use: the character set and the messages' language.
    // The rest stays "C": the room's server writes HTTP dates with strftime,
    // which must say "Sun" and "Jan" under any locale, and loading every
    // category (a file each where the locale has no archive) slows the start.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
#ifdef QUIZROOM_GETTEXT
    bindtextdomain(kTextDomain, catalogues.c_str());
    textdomain(kTextDomain);
#else
    (void)catalogues;
#endif
}

}  // namespace qr
