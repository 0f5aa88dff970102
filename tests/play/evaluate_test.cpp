#include "play/judging/evaluate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "play/judging/accepted.h"
#include "screen/charset/cp437.h"
#include "support/case_names.h"

namespace qr {
namespace {

const char* name(Verdict v) {
    switch (v) {
        case Verdict::correct:
            return "correct";
        case Verdict::close:
            return "close";
        case Verdict::wrong:
            return "wrong";
    }
    return "?";
}

struct JudgeCase {
    std::string stored;  // UTF-8, converted to code page 437
    std::string typed;
    Verdict verdict;
};

class Judging : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judging, GivesTheVerdict) {
    const auto& c = GetParam();
    const Verdict got = evaluateAnswer(cp437(c.stored), cp437(c.typed));
    EXPECT_EQ(got, c.verdict) << "stored \"" << c.stored << "\", typed \"" << c.typed
                              << "\": expected " << name(c.verdict) << ", got " << name(got);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Judging,
    ::testing::Values(
        JudgeCase{"MADRID", "MADRID", Verdict::correct},
        JudgeCase{"MADRID", "MADRIT", Verdict::close},                 // 5 of 6
        JudgeCase{"MADRID", "MADRI", Verdict::close},                  // 5 of 6
        JudgeCase{"MADRID", "MADRID ", Verdict::close},                // 6 of 7
        JudgeCase{"EINSTEIN", "EINSTIEN", Verdict::close},             // 7 of 8
        JudgeCase{"CERVANTES", "SERVANTES", Verdict::close},           // 8 of 9
        JudgeCase{"CHAIKOVSKI", "CHAICOVSKI", Verdict::close},         // 9 of 10
        JudgeCase{"ROMA", "ROMAS", Verdict::close},                    // 4 of 5
        JudgeCase{"ROMA", "RAMO", Verdict::wrong},                     // 2 of 4
        JudgeCase{"LEON", "LEONES", Verdict::wrong},                   // 4 of 6
        JudgeCase{"PICASSO", "PICAZO", Verdict::wrong},                // 5 of 7
        JudgeCase{"MISISIPI", "MISSISSIPPI", Verdict::wrong},          // 6 of 11
        JudgeCase{"CERVANTES", "CERVANTES SAAVEDRA", Verdict::wrong},  // 9 of 18
        JudgeCase{"ORO", "ORA", Verdict::wrong},                       // stored too short
        JudgeCase{"ORO", "ORO", Verdict::correct},                     // short but exact
        JudgeCase{"VENUS", "", Verdict::wrong},                        // nothing typed
        JudgeCase{"VENUS", "VEN", Verdict::wrong},                     // typed too short
        JudgeCase{"", "", Verdict::correct},
        JudgeCase{"1945", "1954", Verdict::wrong},  // digits: exact only
        JudgeCase{"APOLO 11", "APOLO 11", Verdict::correct},
        JudgeCase{"APOLO 11", "APOLO  11", Verdict::wrong},
        JudgeCase{"MADRID", "MADRI1", Verdict::close},  // typed digits do not count
        JudgeCase{"ESPAÑA", "ESPANA", Verdict::close},  // 5 of 6, Ñ is its own byte
        JudgeCase{"ESPAÑA", "ESPAÑA", Verdict::correct},
        JudgeCase{"ABCDEFGHIJKLMNOPQRS", "ABCZEFGZIJKZMNOZQRS", Verdict::wrong},    // 15 of 19
        JudgeCase{"ABCDEFGHIJKLMNOPQRST", "ABCZEFGZIJKZMNOZQRST", Verdict::close},  // 16 of 20
        JudgeCase{"ABCDEFGHIJKLMNOPQRST", "ABCZEFGZIJKZMNOZQRZT", Verdict::wrong},  // 15 of 20
        // Greedy: the first A binds to stored position 2, the second to 4, and the
        // rest is lost (4 of 8), although a wiser alignment would find 7.
        JudgeCase{"PARAGUAY", "AARAGUAY", Verdict::wrong},
        // Three stored letters missing in a row fall outside the window.
        JudgeCase{"ABCDEFGHIJ", "ABCDEFGHJ", Verdict::close},     // one missing: 9 of 10
        JudgeCase{"ABCDEFGHIJKL", "ABCDHIJKL", Verdict::wrong}),  // three missing: 4 of 12
    [](const ::testing::TestParamInfo<JudgeCase>& info) {
        auto either = [](const std::string& text) { return text.empty() ? "nothing" : text; };
        return testing::caseName(either(info.param.stored) + " as " + either(info.param.typed));
    });

// The count written a second way: a search of the next three stored
// characters per typed one, then the share compared in whole numbers.
Verdict referenceVerdict(const std::string& stored, const std::string& typed) {
    if (stored == typed)
        return Verdict::correct;
    if (stored.size() < 4 || typed.size() < 4)
        return Verdict::wrong;
    if (stored.find_first_of("0123456789") != std::string::npos)
        return Verdict::wrong;
    std::size_t start = 0;
    int matches = 0;
    std::size_t i = 0;
    while (i < typed.size()) {
        const std::size_t hit =
            start < stored.size() ? stored.substr(start, 3).find(typed[i]) : std::string::npos;
        if (hit != std::string::npos) {
            ++matches;
            start += hit + 1;
        }
        ++i;
    }
    const int longer = static_cast<int>(std::max(stored.size(), typed.size()));
    return 100 * matches > 79 * longer ? Verdict::close : Verdict::wrong;
}

TEST(Judging, AgreesWithASecondCountOverManyPairs) {
    std::mt19937 random(20240611);
    const std::string alphabet = "ABCDE";
    auto word = [&](int length) {
        std::string out;
        for (int i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
        return out;
    };
    // Typed answers are mostly slips of the stored one, so close verdicts occur.
    auto slip = [&](std::string text) {
        const int edits = static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            switch (random() % 3) {
                case 0:
                    text.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    if (at < text.size())
                        text.erase(at, 1);
                    break;
                default:
                    if (at < text.size())
                        text[at] = alphabet[random() % alphabet.size()];
            }
        }
        return text.substr(0, 20);
    };
    std::map<Verdict, int> seen;
    for (int n = 0; n < 20000; ++n) {
        const std::string stored = word(static_cast<int>(random() % 21));
        const std::string typed = n % 4 == 0 ? word(static_cast<int>(random() % 21)) : slip(stored);
        const Verdict expected = referenceVerdict(stored, typed);
        ASSERT_EQ(evaluateAnswer(stored, typed), expected)
            << "stored \"" << stored << "\", typed \"" << typed << "\": expected "
            << name(expected);
        ++seen[expected];
    }
    for (Verdict v : {Verdict::correct, Verdict::close, Verdict::wrong}) {
        EXPECT_GT(seen[v], 1000) << name(v) << " verdicts too rare for the check to mean much";
    }
}

// The best verdict over the stored answer and the other right forms.
TEST(Judging, TheBestVerdictOfAnyAcceptedFormWins) {
    struct Case {
        const char* what;
        std::string typed;
        Verdict verdict;
        std::string matched;
    };
    const Accepted accepted{"CHAIKOVSKI", {"TCHAIKOVSKY", "CHAIKOVSKY"}};
    const Case cases[] = {
        {"the stored answer", "CHAIKOVSKI", Verdict::correct, "CHAIKOVSKI"},
        {"an other form exactly", "TCHAIKOVSKY", Verdict::correct, "TCHAIKOVSKY"},
        // Close to the stored answer (9 of 11) but an other form typed exactly.
        {"an exact other form beats a close stored one", "CHAIKOVSKY", Verdict::correct,
         "CHAIKOVSKY"},
        // 8 of 11 against the stored answer, 10 of 11 against the first other.
        {"a slip of an other form only", "TCHAICOVSKY", Verdict::close, "TCHAIKOVSKY"},
        {"a slip close to several forms names the stored one", "CHAIKOVSKIS", Verdict::close,
         "CHAIKOVSKI"},
        {"nothing near", "BEETHOVEN", Verdict::wrong, "CHAIKOVSKI"},
        {"nothing typed", "", Verdict::wrong, "CHAIKOVSKI"},
    };
    for (const Case& c : cases) {
        const Judgement got = judge(accepted, c.typed);
        EXPECT_EQ(got.verdict, c.verdict) << c.what << ": got " << name(got.verdict);
        EXPECT_EQ(got.matched, c.matched) << c.what;
    }
    // A short other form is right only as it is.
    const Accepted country{"ESTADOS UNIDOS", {"EEUU", "USA"}};
    EXPECT_EQ(judge(country, "USA").verdict, Verdict::correct);
    EXPECT_EQ(judge(country, "USO").verdict, Verdict::wrong);
    // With no other forms the judging is the stored answer's alone.
    EXPECT_EQ(judge({"MADRID", {}}, "MADRIT").verdict, evaluateAnswer("MADRID", "MADRIT"));
}

}  // namespace
}  // namespace qr
