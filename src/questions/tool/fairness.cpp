#include "questions/tool/fairness.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "i18n/messages.h"
#include "play/judging/accepted.h"
#include "questions/format/text.h"

namespace qr {
namespace {

constexpr std::string_view kFiguresHint = "(EN CIFRAS)";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first number written with a thousands dot (1.234, 12.000.000): one to
// three digits, then groups of a dot and exactly three digits.
std::string numberWithDot(const std::string& text) {
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!isDigit(text[start]) ||
            (start > 0 && (isDigit(text[start - 1]) || text[start - 1] == '.'))) {
            continue;
        }
        std::size_t at = start;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        if (at - start > 3) {
            continue;
        }
        std::size_t groups = 0;
        while (at + 3 < text.size() && text[at] == '.' && isDigit(text[at + 1]) &&
               isDigit(text[at + 2]) && isDigit(text[at + 3]) &&
               (at + 4 == text.size() || !isDigit(text[at + 4]))) {
            at += 4;
            ++groups;
        }
        if (groups > 0) {
            return text.substr(start, at - start);
        }
    }
    return {};
}

std::string shown(const std::string& cp437Text) {
    return shownCp437(cp437Text);
}

// The warning of an answer that begins with an article, by what the
// judging gives a player who types it without: the answer, the article and
// the rest as its places.
const char* articleWarning(Verdict verdict) {
    return verdict == Verdict::wrong
               ? tr("the answer %1$s begins with the article %2$s: a player who types %3$s "
                    "scores nothing; put the article in the question, unless it belongs to the "
                    "name (EL GRECO)")
               : tr("the answer %1$s begins with the article %2$s: a player who types %3$s "
                    "scores only half; put the article in the question, unless it belongs to "
                    "the name (EL GRECO)");
}

}  // namespace

bool refusedWhenStrict(Warning kind) {
    return kind != Warning::leadingArticle;
}

std::vector<FairnessWarning> fairnessWarnings(const BankQuestion& q,
                                              const std::vector<std::string>& others,
                                              const std::vector<std::string>& nearMisses) {
    std::vector<FairnessWarning> warnings;
    const std::string answer = normalizeText(q.answer);
    const std::string question = normalizeText(q.question);
    if (std::any_of(answer.begin(), answer.end(), isDigit) &&
        question.find(kFiguresHint) == std::string::npos) {
        warnings.push_back({Warning::figuresUnsaid,
                            fill(tr("the answer %1$s is in figures, but the question does not "
                                    "say \"(EN CIFRAS)\": end it so, or a player who writes the "
                                    "number in words scores nothing"),
                                 shown(answer))});
    }
    if (const std::string number = numberWithDot(question); !number.empty()) {
        std::string plain = number;
        plain.erase(std::remove(plain.begin(), plain.end(), '.'), plain.end());
        warnings.push_back({Warning::thousandsDot,
                            fill(tr("the question writes %1$s with a thousands dot: write %2$s, "
                                    "as the players type numbers"),
                                 number, plain)});
    }
    const Accepted accepted{answer, others};
    for (std::string_view article : {"EL ", "LA ", "LOS ", "LAS ", "UN ", "UNA "}) {
        if (answer.size() > article.size() && answer.compare(0, article.size(), article) == 0) {
            const std::string rest = answer.substr(article.size());
            const Verdict verdict = judge(accepted, rest).verdict;
            if (verdict == Verdict::correct) {
                continue;  // the name without its article is an other right answer
            }
            warnings.push_back({Warning::leadingArticle,
                                fill(articleWarning(verdict), shown(answer),
                                     article.substr(0, article.size() - 1), shown(rest))});
        }
    }
    for (auto other = others.begin(); other != others.end(); ++other) {
        const bool isAnswer = *other == answer;
        if (isAnswer || std::find(others.begin(), other, *other) != other) {
            warnings.push_back(
                {Warning::otherRepeated,
                 fill(isAnswer ? tr("the other answer %1$s repeats the answer: leave it out")
                               : tr("the other answer %1$s repeats an earlier other answer: leave "
                                    "it out"),
                      shown(*other))});
        }
    }
    for (const std::string& nearMiss : nearMisses) {
        const Judgement judged = judge(accepted, nearMiss);
        if (judged.verdict == Verdict::wrong) {
            warnings.push_back({Warning::nearMissScoresNothing,
                                fill(tr("the near miss %1$s scores nothing: leave it out, or make "
                                        "it an other right answer if it is just as right"),
                                     shown(nearMiss))});
        } else if (judged.verdict == Verdict::correct) {
            warnings.push_back(
                {Warning::nearMissScoresInFull,
                 fill(judged.matched == answer
                          ? tr("the near miss %1$s scores in full, as the answer: leave it out")
                          : tr("the near miss %1$s scores in full, as an other answer: leave it "
                               "out"),
                      shown(nearMiss))});
        }
    }
    return warnings;
}

std::string warningSummary(const std::vector<Warning>& kinds) {
    struct Kind {
        Warning kind;
        CountedText text;
    };
    static constexpr std::array<Kind, 6> kKinds = {{
        {Warning::figuresUnsaid, markCounted("%1$s answer in figures without (EN CIFRAS)",
                                             "%1$s answers in figures without (EN CIFRAS)")},
        {Warning::thousandsDot,
         markCounted("%1$s number with a thousands dot", "%1$s numbers with a thousands dot")},
        {Warning::leadingArticle, markCounted("%1$s answer that begins with an article",
                                              "%1$s answers that begin with an article")},
        {Warning::otherRepeated,
         markCounted("%1$s other answer repeated", "%1$s other answers repeated")},
        {Warning::nearMissScoresNothing,
         markCounted("%1$s near miss that scores nothing", "%1$s near misses that score nothing")},
        {Warning::nearMissScoresInFull,
         markCounted("%1$s near miss that scores in full", "%1$s near misses that score in full")},
    }};
    std::string out;
    for (const Kind& k : kKinds) {
        const auto n = static_cast<unsigned long>(std::count(kinds.begin(), kinds.end(), k.kind));
        if (n > 0) {
            out += (out.empty() ? "" : ", ") + fill(trn(k.text.one, k.text.many, n), n);
        }
    }
    return out;
}

}  // namespace qr
