#pragma once
// The names the bank writer makes in a bank's directory and the plan of
// renames it leaves there while it replaces a bank. Anyone who can write in
// the directory can plant a plan, so a plan is read as hostile: it may name
// only the bank's own files and the writer's own leftovers, in the exact
// forms the writer makes them, and it must be a file of the writer's own.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questions/tool/bank_directory.h"

namespace qr {

inline constexpr const char* kPlanName = ".quizroom-build";   // the renames of a build under way
inline constexpr const char* kUndoName = ".quizroom-undo";    // the same, being undone
inline constexpr const char* kPlanStem = ".quizroom-build.";  // a plan being written
inline constexpr const char* kNone = "-";
inline constexpr std::array<const char*, 3> kBankFiles = {"PREGUNTA", "NUMMAX", "OTRAS"};

// The stems of the new files and of the kept old ones, ".PREGUNTA.new-" and
// ".PREGUNTA.old-"; BankDirectory::writeNew puts six letters or digits after
// them. A kept old file may also be a link named ".PREGUNTA.old-PID-N".
std::string newStem(const std::string& bankFile);
std::string oldStem(const std::string& bankFile);
std::string oldLinkName(const std::string& bankFile, long pid, int attempt);

// Whether a name is one the writer makes and leaves behind when cut short:
// a new file, a kept old one, a plan or a plan being written. Only these
// exact forms: ".PREGUNTA.backup" is the user's own.
bool isLeftover(std::string_view name);

// One step of a plan: the bank's file `name` replaced by `made` (kNone: just
// removed), the old one kept as `old` (kNone: there was none).
struct Replacement {
    std::string name, made, old;
};
using Plan = std::vector<Replacement>;

std::string planText(const Plan& plan);

// A plan's text parsed, or why it is not one the writer wrote (refusal).
struct PlanReading {
    std::optional<Plan> plan;
    std::string refusal;  // why it is not one of ours, when read but refused
    int error = 0;        // the errno when it could not be read at all
};
PlanReading parsePlan(std::string_view text);
// The plan file of the directory (kPlanName or kUndoName) read, refused
// when it is not a regular file of the directory's owner or of the user
// running, or larger than any plan.
PlanReading readPlan(const BankDirectory& dir, const std::string& name);

}  // namespace qr
