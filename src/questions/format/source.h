#pragma once
// A question bank as people write it, and the checks that keep it fit to play.
//
// The text form, a UTF-8 file with one question a line:
//     FLAG|QUESTION|ANSWER[|OTHER...][|~NEAR...]
//   FLAG      one digit: 0 normal, 1-9 the question needs paper and pencil
//   QUESTION  up to 80 characters the game can show
//   ANSWER    up to 20 characters the players can type: A-Z, Ñ, 0-9, blank
//   OTHER     answers a player could type that are just as right; the game
//             scores them in full, as it does ANSWER
//   ~NEAR     a slip a player could make (a "~" first): kept in the source
//             only, so that the tool can show it still scores half
// Lines starting with "#" are comments; one that is a name, in capitals
// ("# ARTE Y CINE") or of one to three words of letters alone in any case
// ("# Historia"), names the topic of the questions after it, in capitals
// without accents (HISTORIA). Blank lines are ignored.
//
// The spreadsheet form, a .csv (comma or semicolon) or .tsv file: columns
// named by an optional header row, without case or accents, in English,
// Spanish or another language of Spain or near it (columns.cpp has the
// names): QUESTION/PREGUNTA, ANSWER/RESPUESTA, FLAG/MARCA/BANDERA/GRAFICO,
// OTHER/OTRA/OTRAS/OTRA RESPUESTA and CLOSE/CASI (both may repeat), and
// TOPIC/TEMA, the row's topic, a blank cell taking the topic above; without
// one, two columns are question and answer, three or more flag, question,
// answer and other answers. Anywhere, a form with a "~" first is a near
// miss. Its problems name the sheet's rows, not the file's lines.
//
// Either form in UTF-8 or UTF-16, or else read as Windows-1252; LF, CR LF or
// (in a file without LF) CR line ends. A .txt in UTF-16 with tabs and no "|"
// is Excel's "Unicode text", read as a sheet.
//
// Either way small letters become capitals and accents are dropped (á to A,
// ü to U, ñ to Ñ), so that the game shows what it shows everywhere else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questions/format/decoding.h"
#include "questions/format/record.h"
#include "questions/format/source_line.h"
#include "questions/format/spreadsheet.h"

namespace qr {

struct SourceQuestion {
    BankQuestion question;                // as the game shows it, code page 437
    std::vector<std::string> others;      // other right answers, as a player types them
    std::vector<std::string> nearMisses;  // slips that should score half, likewise
    long line = 0;      // its line, or its row in a spreadsheet (SourceBank::places)
    std::string topic;  // UTF-8 in capitals; empty before the first topic
};

// What the numbers of a source's problems and questions count: the lines of
// the text form, or the rows of a spreadsheet as it shows them (a CSV cell
// holding a line end is still one row).
enum class SourcePlace { line, row };

struct SourceBank {
    std::vector<SourceQuestion> questions;
    std::vector<BankProblem> problems;
    std::vector<std::string> topics;  // in capitals without accents, in the order they first appear
    std::vector<std::string> notes;   // worth telling, but no reason to refuse the source
    SourcePlace places = SourcePlace::line;
};

enum class SourceForm { text, csv, tsv };
// By the file name's ending: .csv, .tsv (in any case), anything else text.
SourceForm sourceFormOf(std::string_view path);

// Reads a source, reporting every line that is not a good question; the
// questions are kept even so, for the checks that look across lines.
SourceBank parseBankSource(std::string_view bytes, SourceForm form = SourceForm::text);
// The same for the rows of a spreadsheet read from decoded.utf8 by another
// CSV reader (the browser's): the same columns, checks and messages.
SourceBank parseBankSheet(const Sheet& sheet, SourceText decoded = {});
std::vector<BankQuestion> bankQuestions(const std::vector<SourceQuestion>& questions);

// What keeps one stored question from being played as written: texts too
// long, empty, with blanks at an end, or with characters that cannot be
// shown (question) or typed (answer), a flag that is not a digit.
std::vector<std::string> questionProblems(const BankQuestion& question);
// Every question whose text (as the game shows it) repeats an earlier one;
// where[i] is the number of questions[i], a line or a record. pattern is
// the message, marked for the catalogue, with the earlier one's number and
// the question as its places.
std::vector<BankProblem> repeatedQuestions(const std::vector<BankQuestion>& questions,
                                           const std::vector<long>& where, const char* pattern);

}  // namespace qr
