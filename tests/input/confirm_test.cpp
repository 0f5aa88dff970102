#include "input/confirm.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/case_names.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

struct YesNoCase {
    const char* what;
    std::vector<std::string> keys;
    bool answer;
};

class AskYesNoKeys : public ::testing::TestWithParam<YesNoCase> {};

// Keys other than S, s, N and n leave the prompt waiting and draw nothing.
TEST_P(AskYesNoKeys, OnlySOrNAnswers) {
    const YesNoCase& c = GetParam();
    TestGame t;
    t.console.moveCursor(17, 9, true);
    const std::string before = t.console.dump();
    double at = t.console.clock() + 0.1;
    for (const auto& key : c.keys) {
        t.console.typeAt(at, key);
        at += 0.1;
    }
    EXPECT_EQ(askYesNo(t.game), c.answer);
    EXPECT_EQ(t.console.pendingKeys(), 0u) << "answered before the last key";
    EXPECT_GE(t.console.clock(), at - 0.1);
    EXPECT_FALSE(t.console.cursorVisible());
    EXPECT_EQ(t.console.dump(), before);
}

const std::vector<std::string> kIgnored = {
    "\r",
    "\x1b",
    " ",
    "Y",
    "y",
    "1",
    extendedKey(kScanF1),
    extendedKey(kScanDown),
    std::string{'\0', 'S'},  // an extended key whose scan code is the letter's code
};

std::vector<std::string> ignoredThen(std::string key) {
    auto keys = kIgnored;
    keys.push_back(std::move(key));
    return keys;
}

INSTANTIATE_TEST_SUITE_P(Table, AskYesNoKeys,
                         ::testing::Values(YesNoCase{"capital S", ignoredThen("S"), true},
                                           YesNoCase{"small s", ignoredThen("s"), true},
                                           YesNoCase{"capital N", ignoredThen("N"), false},
                                           YesNoCase{"small n", ignoredThen("n"), false}),
                         testing::ByWhat());

TEST(AskYesNo, KeyTypedBeforeTheQuestionDoesNotAnswerIt) {
    TestGame t;
    t.console.typeNow("S");
    t.console.typeAt(t.console.clock() + 0.5, "n");
    EXPECT_FALSE(askYesNo(t.game));
}

TEST(WaitForYesNo, TakesAKeyTypedBeforeIt) {
    TestGame t;
    t.console.typeNow("S");
    t.console.typeAt(t.console.clock() + 0.5, "n");
    EXPECT_TRUE(waitForYesNo(t.game));
    EXPECT_EQ(t.console.pendingKeys(), 1u);
    EXPECT_FALSE(t.console.cursorVisible());
}

}  // namespace
}  // namespace qr
