#pragma once
// The forms of one answer that score in full, and the judging of a typed
// answer against all of them.

#include <string>
#include <string_view>
#include <vector>

#include "play/judging/evaluate.h"

namespace qr {

// The stored answer, which the feedback reveals, and the other forms that
// are just as right (as a player types them).
struct Accepted {
    std::string stored;
    std::vector<std::string> others;
};

struct Judgement {
    Verdict verdict = Verdict::wrong;
    std::string matched;  // the form that gave the verdict; the stored one when wrong
};

// The best verdict over every form, correct over close over wrong; between
// forms that judge alike the stored answer, then the first other, wins.
Judgement judge(const Accepted& accepted, std::string_view typed);

}  // namespace qr
