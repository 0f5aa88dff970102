#pragma once
// The programs' own messages (help, command-line errors, notes, the bank
// tool's reports) in the user's language, through GNU gettext (in the page,
// the C library's own gettext over the same compiled catalogue); where the
// system has no libintl, the English source text. The game's screens are
// not messages: they are always Spanish.
//
//   std::fputs(tr("needs a terminal\n"), stderr);
//   fill(tr("%1$s: line %2$s: %3$s"), path, line, problem);
//   fill(trn("%1$s question", "%1$s questions", n), n);
//   constexpr const char* kNote = mark("...");  // in a table; tr(kNote) where shown
//   markCounted("%1$s file", "%1$s files")       // the same, counted
//
// A sentence with a number or a name in it is one template with numbered
// places (%1$s, %2$s...), so that a translation may put them in its own
// order; never pieces joined together. The places are c-format, which the
// catalogue's check (msgfmt --check) holds every translation to.

#include <array>
#include <concepts>
#include <string>
#include <string_view>

#if __has_include(<libintl.h>)
#include <libintl.h>
#define QUIZROOM_GETTEXT 1
#endif

namespace qr {

// The one catalogue both programs read: quizroom.mo.
inline constexpr const char* kTextDomain = "quizroom";

// A message in the user's language.
inline const char* tr(const char* message) {
#ifdef QUIZROOM_GETTEXT
    return dgettext(kTextDomain, message);
#else
    return message;
#endif
}

// A counted message: the form for count in the user's language (English has
// two, one and many; other languages other rules).
inline const char* trn(const char* one, const char* many, unsigned long count) {
#ifdef QUIZROOM_GETTEXT
    return dngettext(kTextDomain, one, many, count);
#else
    return count == 1 ? one : many;
#endif
}

// Marks a message kept in a table for the catalogue; tr() translates it
// where it is shown.
constexpr const char* mark(const char* message) {
    return message;
}

// The same for a counted message: trn(text.one, text.many, count) where it
// is shown.
struct CountedText {
    const char* one;
    const char* many;
};
constexpr CountedText markCounted(const char* one, const char* many) {
    return {one, many};
}

// The template with its places %1$s, %2$s... (or %1$d...) filled with the
// values in order, and %% as one %. A place with no value is left as it
// stands, so that a faulty translation shows its fault instead of crashing.
std::string fillIn(std::string_view pattern, const std::string* values, std::size_t count);

inline std::string textOf(std::string_view text) {
    return std::string(text);
}
inline std::string textOf(const char* text) {
    return text == nullptr ? std::string() : text;
}
inline std::string textOf(const std::string& text) {
    return text;
}
template <std::integral Number>
requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) std::string
    textOf(Number number) {
    return std::to_string(number);
}

template <typename... Values>
std::string fill(std::string_view pattern, const Values&... values) {
    const std::array<std::string, sizeof...(Values)> texts = {textOf(values)...};
    return fillIn(pattern, texts.data(), texts.size());
}

// Whether the locale the environment names is in Spanish: the first set of
// LC_ALL, LC_CTYPE and LANG (the order POSIX gives them for the character
// type), its language part "es" ("es", "es_ES.UTF-8", "es_MX@euro"). Null
// or empty values count as unset.
bool spanishLocale(const char* lcAll, const char* lcCtype, const char* lang);

// The directory of the compiled catalogues for a program started from this
// executable: the nearest share/locale beside or above its directory that
// holds quizroom.mo for some language (the build tree, and any install
// prefix), otherwise where the install puts them.
std::string catalogueDirectory(const std::string& executablePath);

// The process settings every program makes once at its start, in main: the
// locale's character set and language from the environment (no other
// category), and the catalogue's directory, found from the
// running program (executablePath, argv[0], where the system does not say).
void startMessages(const std::string& executablePath);
// The same with the catalogues' directory given: where a program knows it
// (the page puts them in its own file system). Calling it again is harmless.
void startMessagesIn(const std::string& catalogues);

}  // namespace qr
