#pragma once
// The names a source gives its topics and its columns, as the tool compares
// and shows them.

#include <optional>
#include <string>
#include <string_view>

namespace qr {

// A name as the tool shows and compares it (a topic, a column): capitals
// without accents, one blank between words.
std::string foldedName(std::string_view written);

// Whether text is one to mostWords words of letters alone, in any case and
// accented ("Otra respuesta"), blanks around them allowed.
bool wordsOfLetters(std::string_view text, int mostWords);

// The topic a comment (its text after "#") names, if it names one: after
// "# ", a name in capitals ("# ARTE Y CINE"), or one to three words of
// letters alone in any case ("# Historia", "# Geografía física"). Any other
// comment (a sentence, punctuation, figures, more words) names none, nor
// does a question put out of use ("#0|...|...").
std::optional<std::string> topicOf(std::string_view comment);

}  // namespace qr
