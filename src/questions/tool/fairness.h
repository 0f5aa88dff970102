#pragma once
// Warnings about questions a player can answer rightly and still lose the
// points, found with the game's own judging. A bank may be played with
// them; --strict refuses the kinds that are always a fault of the question.

#include <string>
#include <vector>

#include "questions/format/record.h"

namespace qr {

enum class Warning {
    figuresUnsaid,          // an answer in figures, the question not saying "(EN CIFRAS)"
    thousandsDot,           // a number written 1.234 in a question
    leadingArticle,         // an answer that begins with EL, LA, LOS, LAS, UN or UNA
    otherRepeated,          // another right answer the same as the answer or an earlier one
    nearMissScoresNothing,  // a slip written to score half that the judging counts wrong
    nearMissScoresInFull,   // a slip written to score half that is an accepted form
};

struct FairnessWarning {
    Warning kind;
    std::string message;
};

// Whether --strict refuses a bank with this warning. An article may belong
// to a name (EL GRECO): that one stays a warning for the author to weigh.
bool refusedWhenStrict(Warning kind);

// The warnings for one question (code page 437, as stored), the other
// answers a player could type for it and the slips that should score half.
std::vector<FairnessWarning> fairnessWarnings(const BankQuestion& question,
                                              const std::vector<std::string>& others = {},
                                              const std::vector<std::string>& nearMisses = {});

// A line that sums the warnings by kind, e.g. "3 answers in figures without
// (EN CIFRAS), 1 number with a thousands dot".
std::string warningSummary(const std::vector<Warning>& kinds);

}  // namespace qr
