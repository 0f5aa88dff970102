// A spreadsheet's columns: named by a header row, or guessed from the first
// question; each row read as a question in them.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "questions/format/source_reader.h"
#include "questions/format/text.h"
#include "questions/format/topic_names.h"

namespace qr {
namespace {

// What each column of a spreadsheet holds.
enum class Column { flag, question, answer, other, nearMiss, topic, unused };

struct Layout {
    std::vector<Column> columns;
    bool othersAfter = false;  // fields past the last column are other answers
    std::string describe;      // for a row that does not fit
};

// The names a header may give each column, compared in capitals without
// accents and with one blank between words: in English and Spanish, and in
// the other languages of Spain and the ones a teacher may have a sheet in.
struct ColumnName {
    const char* name;
    Column column;
};
constexpr ColumnName kColumnNamesKnown[] = {
    // English
    {"QUESTION", Column::question},
    {"ANSWER", Column::answer},
    {"FLAG", Column::flag},
    {"MARK", Column::flag},
    {"GRAPHIC", Column::flag},
    {"OTHER", Column::other},
    {"OTHER ANSWER", Column::other},
    {"CLOSE", Column::nearMiss},
    {"NEAR MISS", Column::nearMiss},
    {"TOPIC", Column::topic},
    // Spanish; MARCA as the help names the flag
    {"PREGUNTA", Column::question},
    {"RESPUESTA", Column::answer},
    {"MARCA", Column::flag},
    {"BANDERA", Column::flag},
    {"GRAFICO", Column::flag},
    {"OTRA", Column::other},
    {"OTRAS", Column::other},
    {"OTRA RESPUESTA", Column::other},
    {"CASI", Column::nearMiss},
    {"TEMA", Column::topic},
    // Catalan (with PREGUNTA, MARCA and TEMA above)
    {"RESPOSTA", Column::answer},
    {"GRAFIC", Column::flag},
    {"ALTRA", Column::other},
    {"ALTRA RESPOSTA", Column::other},
    {"GAIREBE", Column::nearMiss},
    // Galician (with PREGUNTA, RESPOSTA, MARCA, GRAFICO and TEMA above)
    {"OUTRA", Column::other},
    {"OUTRA RESPOSTA", Column::other},
    {"CASE", Column::nearMiss},
    // Basque
    {"GALDERA", Column::question},
    {"ERANTZUNA", Column::answer},
    {"ERANTZUN", Column::answer},
    {"MARKA", Column::flag},
    {"GRAFIKOA", Column::flag},
    {"BESTE", Column::other},
    {"BESTE ERANTZUNA", Column::other},
    {"BESTE ERANTZUN", Column::other},
    {"IA", Column::nearMiss},
    {"GAIA", Column::topic},
    // French
    {"REPONSE", Column::answer},
    {"MARQUE", Column::flag},
    {"GRAPHIQUE", Column::flag},
    {"AUTRE", Column::other},
    {"AUTRE REPONSE", Column::other},
    {"PRESQUE", Column::nearMiss},
    {"THEME", Column::topic},
    {"SUJET", Column::topic},
    // Portuguese (with RESPOSTA, MARCA, GRAFICO, OUTRA and TEMA above)
    {"PERGUNTA", Column::question},
    {"QUASE", Column::nearMiss},
    // Italian (with GRAFICO, ALTRA and TEMA above)
    {"DOMANDA", Column::question},
    {"RISPOSTA", Column::answer},
    {"SEGNO", Column::flag},
    {"ALTRA RISPOSTA", Column::other},
    {"QUASI", Column::nearMiss},
    {"ARGOMENTO", Column::topic},
    // German
    {"FRAGE", Column::question},
    {"ANTWORT", Column::answer},
    {"MARKE", Column::flag},
    {"GRAFIK", Column::flag},
    {"ANDERE", Column::other},
    {"ANDERE ANTWORT", Column::other},
    {"FAST", Column::nearMiss},
    {"THEMA", Column::topic},
};

// A column by its name in the header, compared without case or accents
// ("Otra respuesta", "Gráfico", "Réponse").
std::optional<Column> columnNamed(std::string_view field) {
    const std::string folded = foldedName(field);
    for (const ColumnName& known : kColumnNamesKnown) {
        if (folded == known.name) {
            return known.column;
        }
    }
    return std::nullopt;
}

// A row of labels rather than a question: every cell filled is a word or
// two of letters alone, with no question mark, figure or flag, and there
// are two or more of them.
bool looksLikeHeader(const std::vector<std::string>& fields, long filled) {
    return filled >= 2 && std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
               return trimmed(f).empty() || wordsOfLetters(f, 2);
           });
}

constexpr const char* kColumnNames = mark(
    "name the columns QUESTION and ANSWER, and as needed FLAG, OTHER, CLOSE and TOPIC (or "
    "PREGUNTA, RESPUESTA, MARCA, OTRA, CASI and TEMA)");

// The cells filled, as the row writes them, between commas.
std::string filledCells(const std::vector<std::string>& fields) {
    std::string cells;
    for (const std::string& field : fields) {
        if (!trimmed(field).empty()) {
            cells += (cells.empty() ? "" : ", ") + shownUtf8(trimmed(field));
        }
    }
    return cells;
}

// The columns a header names, or why they cannot be read.
std::optional<Layout> namedLayout(const std::vector<std::string>& fields, std::string& problem) {
    Layout layout;
    for (const std::string& field : fields) {
        const auto column = columnNamed(field);
        if (!column && !trimmed(field).empty()) {
            problem = fill(tr("the header names a column \"%1$s\" the tool does not know: %2$s"),
                           shownUtf8(field), tr(kColumnNames));
            return std::nullopt;
        }
        const Column kind = column.value_or(Column::unused);
        if (kind != Column::other && kind != Column::nearMiss && kind != Column::unused &&
            std::count(layout.columns.begin(), layout.columns.end(), kind) > 0) {
            problem = fill(tr("the header names \"%1$s\" twice: %2$s"), shownUtf8(trimmed(field)),
                           tr(kColumnNames));
            return std::nullopt;
        }
        layout.columns.push_back(kind);
    }
    for (const auto& [kind, name] :
         {std::pair{Column::question, "QUESTION"}, std::pair{Column::answer, "ANSWER"}}) {
        if (std::count(layout.columns.begin(), layout.columns.end(), kind) == 0) {
            problem = fill(tr("the header has no %1$s column: %2$s"), name, tr(kColumnNames));
            return std::nullopt;
        }
    }
    layout.describe = fill(tr("the header names %1$s"), filledCells(fields));
    return layout;
}

// The layout a header row gives, or why it cannot; nothing when the row is
// not a header but the first question.
std::optional<Layout> headerLayout(const std::vector<std::string>& fields, std::string& problem) {
    const long named = std::count_if(fields.begin(), fields.end(), [](const std::string& f) {
        return columnNamed(f).has_value();
    });
    const long filled = std::count_if(fields.begin(), fields.end(),
                                      [](const std::string& f) { return !trimmed(f).empty(); });
    const bool labels = looksLikeHeader(fields, filled);
    if (named == 0 && labels) {
        problem = fill(tr("the first row looks like a header, but names no column the tool knows "
                          "(%1$s): %2$s"),
                       filledCells(fields), tr(kColumnNames));
        return std::nullopt;
    }
    if (named == 0 || (named < 2 && named < filled && !labels)) {
        return std::nullopt;
    }
    return namedLayout(fields, problem);
}

// The layout of a spreadsheet without a header, from its first question.
Layout unnamedLayout(std::size_t fields) {
    if (fields == 2) {
        return {{Column::question, Column::answer},
                false,
                tr("the first question has two (question and answer)")};
    }
    return {{Column::flag, Column::question, Column::answer}, true, ""};
}

// The question a row holds, its fields put where the layout says.
WrittenQuestion rowQuestion(const SheetRow& row, const Layout& layout) {
    WrittenQuestion written;
    written.line = row.line;
    const auto& columns = layout.columns;
    written.flag = std::count(columns.begin(), columns.end(), Column::flag) > 0 ? "" : "0";
    const std::vector<std::string>& fields = row.fields;
    for (std::size_t i = 0; i < std::max(fields.size(), columns.size()); ++i) {
        const std::string field = i < fields.size() ? fields[i] : std::string();
        const Column column =
            i < columns.size() ? columns[i] : (layout.othersAfter ? Column::other : Column::unused);
        if (column == Column::flag) {
            written.flag = field;
        } else if (column == Column::question) {
            written.question = field;
        } else if (column == Column::answer) {
            written.answer = field;
        } else if (column == Column::other) {
            written.others.push_back(field);
        } else if (column == Column::nearMiss) {
            written.nearMisses.push_back(field);
        } else if (column == Column::topic) {
            written.topic = field;
        }
    }
    return written;
}

// A row whose first cell begins with "#" is a comment (a topic, if it is
// the only cell).
bool readAsComment(const std::vector<std::string>& fields, SourceReader& reader) {
    if (fields[0].empty() || fields[0].front() != '#') {
        return false;
    }
    if (fields.size() == 1) {
        reader.comment(std::string_view(fields[0]).substr(1));
    }
    return true;
}

// A question's row, read by the layout (guessed from this row when there is
// none yet); filled counts its cells without the empty ones at its end.
void readQuestionRow(const SheetRow& row, std::size_t filled, std::optional<Layout>& layout,
                     SourceReader& reader) {
    if (filled < 2) {
        if (row.fields.size() == 1) {  // not a cell beside it, even an empty one
            reader.fail(row.line,
                        tr("has one field only: write the flag, the question and the answer in "
                           "three columns, or the question and the answer in two"));
        } else {  // a question with its answer left empty
            reader.add(rowQuestion(row, layout ? *layout : unnamedLayout(2)));
        }
        return;
    }
    if (!layout) {
        layout = unnamedLayout(filled);
    }
    if (!layout->othersAfter && filled > layout->columns.size()) {
        reader.fail(row.line, fill(tr("has %1$s fields, but %2$s: give every row the same "
                                      "columns, and name a column OTHER in a header row for other "
                                      "right answers"),
                                   filled, layout->describe));
        return;
    }
    reader.add(rowQuestion(row, *layout));
}

}  // namespace

void readSpreadsheet(const Sheet& sheet, SourceReader& reader) {
    for (const auto& [line, message] : sheet.problems) {
        reader.fail(line, message);
    }
    std::optional<Layout> layout;
    for (const SheetRow& row : sheet.rows) {
        std::vector<std::string> fields = row.fields;
        while (!fields.empty() && trimmed(fields.back()).empty()) {
            fields.pop_back();  // the empty cells a spreadsheet pads rows with
        }
        if (fields.empty() || readAsComment(fields, reader)) {
            continue;
        }
        if (!layout) {
            std::string problem;
            layout = headerLayout(fields, problem);
            if (!problem.empty()) {
                reader.fail(row.line, problem);
                return;  // without its columns no row can be read
            }
            if (layout) {
                continue;
            }
        }
        readQuestionRow(row, fields.size(), layout, reader);
    }
}

}  // namespace qr
