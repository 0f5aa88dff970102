/*
 * Makes and recognises the names the bank writer uses for its own files, and turns a plan of
 * renames into text and back. readPlan looks at the file first (link, kind, owner, size) and
 * passes its text to parsePlan, which splits it into lines, has stepRefusal judge each one and
 * then checks the plan as a whole. The first fault ends the reading, so a caller gets either a
 * whole plan or none. The forms accepted here must match what writeNew and oldLinkName produce.
 */
#include "questions/tool/bank_plan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "i18n/messages.h"
#include "questions/format/text.h"

namespace qr {
namespace {

constexpr std::size_t kSuffixLength = 6;
// A plan has at most four lines of three names of some thirty characters.
constexpr std::size_t kLargestPlan = 1024;

bool isBankFile(std::string_view name) {
    // A string_view compared with a const char* compares the text, so the match is exact, capitals
    // included.
    return std::find(kBankFiles.begin(), kBankFiles.end(), name) != kBankFiles.end();
}

// True for an empty text, so callers check the length themselves. The cast keeps bytes above 127
// from reaching kind as negative numbers.
bool allOf(std::string_view text, int (*kind)(int)) {
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return kind(static_cast<unsigned char>(c)) != 0; });
}

// Unlike std::isalnum, this does not change with the locale.
int isAsciiAlnum(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int isAsciiDigit(int c) {
    return c >= '0' && c <= '9';
}

// The stem followed by exactly the six letters or digits writeNew adds.
bool isMadeFrom(std::string_view name, std::string_view stem) {
    // The length is tested first, so the later substr cannot start past the end. For the stem
    // ".NUMMAX.new-", of 12 characters, ".NUMMAX.new-a1B2c3" has the 18 needed.
    return name.size() == stem.size() + kSuffixLength && name.substr(0, stem.size()) == stem &&
           allOf(name.substr(stem.size()), isAsciiAlnum);
}

// ".NAME.old-PID-N": a process number and an attempt below 100.
bool isOldLink(std::string_view name, std::string_view stem) {
    if (name.substr(0, stem.size()) != stem) {
        return false;
    }
    const std::string_view rest = name.substr(stem.size());
    // The first dash splits the rest: ".OTRAS.old-4332-7" gives 4332 and 7. A second dash would
    // fall in the attempt, which takes digits alone.
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) {
        return false;
    }
    const std::string_view pid = rest.substr(0, dash);
    const std::string_view attempt = rest.substr(dash + 1);
    return !pid.empty() && pid.size() <= 10 && allOf(pid, isAsciiDigit) && !attempt.empty() &&
           attempt.size() <= 2 && allOf(attempt, isAsciiDigit);
}

bool isNewOf(std::string_view name, const std::string& bankFile) {
    return isMadeFrom(name, newStem(bankFile));
}
bool isOldOf(std::string_view name, const std::string& bankFile) {
    return isMadeFrom(name, oldStem(bankFile)) || isOldLink(name, oldStem(bankFile));
}

// A name for a message: a planted one may be long or hold any byte.
std::string quoted(std::string_view name) {
    constexpr std::size_t kShown = 60;
    // The cut counts bytes, not characters, and "..." is added just when something was cut.
    const std::string shown =
        shownUtf8(name.substr(0, kShown)) + (name.size() > kShown ? "..." : "");
    // TRANSLATORS: a name quoted, as the language quotes it.
    return fill(tr("\"%1$s\""), shown);
}

// The words of one line, split at single blanks.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t from = 0;;) {
        const std::size_t blank = line.find(' ', from);
        // With no blank left, npos minus from is still longer than the rest, so substr takes all
        // of it. Two blanks in a row give an empty word, and an empty line gives one empty word,
        // which stepRefusal turns down.
        words.push_back(line.substr(from, blank - from));
        if (blank == std::string_view::npos) {
            return words;
        }
        from = blank + 1;
    }
}

// Why a step is not one the writer makes, or empty. A removal comes only
// first and only of OTRAS; the new OTRAS only last.
std::string stepRefusal(const std::vector<std::string_view>& words, std::size_t number, bool first,
                        bool last) {
    const std::string at = std::to_string(number);
    if (words.size() != 3) {
        return fill(tr("line %1$s is not a step of a plan"), at);
    }
    // This test gives the clearer message, with the foreign name in it. It lets through any name
    // of the writer's, so the pairing below is still needed.
    for (const std::string_view word : words) {
        if (!isBankFile(word) && word != kNone && !isLeftover(word)) {
            return fill(tr("line %1$s names %2$s, which is not a file of the bank's"), at,
                        quoted(word));
        }
    }
    const std::string name(words[0]);
    const bool removal = words[1] == kNone;
    // The new and the old name must belong to the file in the first word, so a step cannot put the
    // new NUMMAX in PREGUNTA's place. "OTRAS - .OTRAS.old-aB3dE9" fits on the first line; the same
    // with PREGUNTA fits nowhere, and a removal must say where the old file is kept.
    const bool fits = isBankFile(name) && (removal || isNewOf(words[1], name)) &&
                      (words[2] == kNone || isOldOf(words[2], name)) &&
                      (!removal || (name == "OTRAS" && first && words[2] != kNone)) &&
                      (name != "OTRAS" || removal || last);
    return fits ? "" : fill(tr("line %1$s is not a step of a plan"), at);
}

}  // namespace

std::string newStem(const std::string& bankFile) {
    return '.' + bankFile + ".new-";
}
std::string oldStem(const std::string& bankFile) {
    return '.' + bankFile + ".old-";
}
std::string oldLinkName(const std::string& bankFile, long pid, int attempt) {
    return oldStem(bankFile) + std::to_string(pid) + "-" + std::to_string(attempt);
}

bool isLeftover(std::string_view name) {
    if (name == kPlanName || name == kUndoName || isMadeFrom(name, kPlanStem)) {
        return true;
    }
    return std::any_of(kBankFiles.begin(), kBankFiles.end(), [&](const char* file) {
        return isNewOf(name, file) || isOldOf(name, file);
    });
}

// Names hold no blanks, so single blanks can part them. parsePlan counts on the newline after the
// last step too.
std::string planText(const Plan& plan) {
    std::string out;
    for (const Replacement& r : plan) {
        out += r.name + " " + r.made + " " + r.old + "\n";
    }
    return out;
}

PlanReading parsePlan(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its newline is the sign of a text cut short, and the whole plan is
        // refused for it.
        if (end == std::string_view::npos) {
            return {std::nullopt, fill(tr("line %1$s is not a step of a plan"), lines.size() + 1)};
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    Plan plan;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto words = wordsOf(lines[i]);
        if (std::string why = stepRefusal(words, i + 1, i == 0, i + 1 == lines.size());
            !why.empty()) {
            return {std::nullopt, why};
        }
        plan.push_back({std::string(words[0]), std::string(words[1]), std::string(words[2])});
    }
    // The records and the count are each replaced once in every plan.
    for (const char* file : {"PREGUNTA", "NUMMAX"}) {
        // This also refuses an empty text, which has no lines to fail above. As OTRAS can only be
        // removed first and replaced last, a plan that passes has from two to four steps.
        if (std::count_if(plan.begin(), plan.end(),
                          [&](const Replacement& r) { return r.name == file; }) != 1) {
            return {std::nullopt, fill(tr("it does not replace %1$s once"), file)};
        }
    }
    return {plan, ""};
}

PlanReading readPlan(const BankDirectory& dir, const std::string& name) {
    const auto entry = dir.entry(name);
    // Looked at first to give a reason in words; a link put there afterwards is still refused by
    // readStart, and then comes back as an errno.
    if (entry && S_ISLNK(entry->st_mode)) {
        return {std::nullopt, tr("it is a symbolic link"), 0};
    }
    struct stat st {};
    // One byte more than the limit is asked for, so a result of 1025 bytes shows the file is too
    // large without reading the rest.
    const auto bytes = dir.readStart(name, kLargestPlan + 1, &st);
    if (!bytes) {
        return errno == EINVAL ? PlanReading{std::nullopt, tr("it is not a regular file"), 0}
                               : PlanReading{std::nullopt, "", errno};
    }
    const auto own = dir.status();
    // st comes from the descriptor the bytes were read through, so the owner checked is the owner
    // of those bytes.
    if (!own || (st.st_uid != own->st_uid && st.st_uid != ::geteuid())) {
        return {std::nullopt, tr("it belongs to neither the directory's owner nor you"), 0};
    }
    if (bytes->size() > kLargestPlan) {
        return {std::nullopt, tr("it is larger than any plan"), 0};
    }
    return parsePlan(*bytes);
}

}  // namespace qr
