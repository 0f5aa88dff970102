#include "play/judging/accepted.h"

namespace qr {
namespace {

int rank(Verdict verdict) {
    switch (verdict) {
        case Verdict::correct:
            return 2;
        case Verdict::close:
            return 1;
        case Verdict::wrong:
            break;
    }
    return 0;
}

}  // namespace

Judgement judge(const Accepted& accepted, std::string_view typed) {
    Judgement best{evaluateAnswer(accepted.stored, typed), accepted.stored};
    for (const std::string& other : accepted.others) {
        if (best.verdict == Verdict::correct) {
            break;
        }
        const Verdict verdict = evaluateAnswer(other, typed);
        if (rank(verdict) > rank(best.verdict)) {
            best = {verdict, other};
        }
    }
    return best;
}

}  // namespace qr
