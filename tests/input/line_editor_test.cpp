#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "support/case_names.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::TestGame;

const std::string kEnter = "\r";
const std::string kBackspace = "\b";
const std::string kDelete = "\x7f";

// The flush at the start of every entry takes ten polls; keys scripted this
// long after the call arrive once the editor is listening.
constexpr double kAfterFlush = 0.05;

void typeAfterFlush(TestConsole& console, const std::vector<std::string>& keys) {
    const double at = console.clock() + kAfterFlush;
    for (const auto& key : keys) {
        console.typeAt(at, key);
    }
}

std::vector<std::string> letters(std::string_view text) {
    std::vector<std::string> keys;
    for (char c : text) {
        keys.emplace_back(1, c);
    }
    return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A name field at row 22, column 35, prefilled with dots so the test sees
// exactly which cells the editor wrote.
constexpr int kRow = 22;
constexpr int kColumn = 35;
const std::string kDots(12, '.');

struct EditCase {
    const char* what;
    std::vector<std::string> keys;
    bool refuseEmpty;
    std::string text;   // UTF-8
    std::string field;  // the 12 cells from the field's first column, UTF-8
    int cursorOffset;   // cursor column after return, from the field's first column
};

class EditLineKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLineKeys, TextEchoAndCursor) {
    const EditCase& c = GetParam();
    TestGame t;
    t.console.moveCursor(kRow, kColumn, false);
    t.console.write(kDots);
    typeAfterFlush(t.console, c.keys);

    LineRequest request;
    request.row = kRow;
    request.column = kColumn;
    request.maxLength = 10;
    request.refuseEmpty = c.refuseEmpty;
    const LineResult result = editLine(t.game, request);

    EXPECT_EQ(cp437ToUtf8(result.text), c.text);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(t.console.text(kRow, kColumn, 12), c.field);
    EXPECT_EQ(t.console.cursorRow(), kRow);
    EXPECT_EQ(t.console.cursorColumn(), kColumn + c.cursorOffset);
    EXPECT_TRUE(t.console.cursorVisible());
    EXPECT_EQ(t.console.pendingKeys(), 0u) << "the entry ended before its last key";
}

const std::string F1 = extendedKey(kScanF1);
const std::string Left = extendedKey(kScanLeft);

INSTANTIATE_TEST_SUITE_P(
    Table, EditLineKeys,
    ::testing::Values(
        EditCase{"capitals", letters("ana") + std::vector{kEnter}, false, "ANA", "ANA.........", 3},
        EditCase{"bracket gives N tilde", letters("[a") + std::vector{kEnter}, false, "ÑA",
                 "ÑA..........", 2},
        EditCase{
            "typed n tilde refused", {"\xa4", "\xa5", "x", kEnter}, false, "X", "X...........", 1},
        EditCase{"spaces: none first, inner and trailing kept",
                 letters(" a b ") + std::vector{kEnter}, false, "A B ", "A B ........", 4},
        EditCase{"printable codes kept as typed", letters("1?\\]^_`!Z") + std::vector{kEnter},
                 false, "1?\\]^_`!Z", "1?\\]^_`!Z...", 9},
        EditCase{"refused codes",
                 {F1, Left, extendedKey(kScanDelete), "\t", "\x1b", "{", "~", "\x80", "\xff",
                  "\x01", "q", kEnter},
                 false,
                 "Q",
                 "Q...........",
                 1},
        EditCase{"eleventh character refused", letters("abcdefghijk") + std::vector{kEnter}, false,
                 "ABCDEFGHIJ", "ABCDEFGHIJ..", 10},
        EditCase{
            "backspace frees a place at the limit",
            letters("abcdefghijk") + std::vector{kBackspace} + letters("z") + std::vector{kEnter},
            false, "ABCDEFGHIZ", "ABCDEFGHIZ..", 10},
        EditCase{
            "backspace on an empty line", {kBackspace, "a", kEnter}, false, "A", "A...........", 1},
        EditCase{"backspace blanks the last cell",
                 {"a", "b", kBackspace, kEnter},
                 false,
                 "A",
                 "A ..........",
                 1},
        EditCase{"enter on an empty line", {kEnter}, false, "", kDots, 0},
        EditCase{
            "enter on an empty line refused", {kEnter, "a", kEnter}, true, "A", "A...........", 1},
        EditCase{"delete on an empty line ignored, then ends the line",
                 {kDelete, "a", "b", kDelete},
                 false,
                 "AB",
                 "AB..........",
                 2}),
    testing::ByWhat());

// The keys a Spanish keyboard gives beyond ASCII, as the terminal delivers
// them (code page 437), and what each entry makes of them without and with
// the option.
TEST(EditLine, SpanishKeyboardKeysWithAndWithoutTheOption) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::string plain;    // text without the option, UTF-8
        std::string spanish;  // with it
    };
    const std::vector<Case> cases = {
        {"n with tilde, small and capital", {"\xa4", "\xa5"}, "", "ÑÑ"},
        {"the bracket gives N tilde either way", {"["}, "Ñ", "Ñ"},
        {"small vowels with an acute accent",
         {"\xa0", "\x82", "\xa1", "\xa2", "\xa3"},
         "",
         "AEIOU"},
        {"u with diaeresis, small and capital", {"\x81", "\x9a"}, "", "UU"},
        {"capital E with an acute accent", {"\x90"}, "", "E"},
        {"letters typed as ever", letters("toni"), "TONI", "TONI"},
        {"toñi", {"t", "o", "\xa4", "i"}, "TOI", "TOÑI"},
        {"josé", {"j", "o", "s", "\x82"}, "JOS", "JOSE"},
        {"other letters beyond ASCII stay refused",
         {"\x87", "\x80", "\xa8", "\xad", "x"},
         "X",
         "X"},
    };
    for (const Case& c : cases) {
        for (bool option : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (option ? ", with the option" : ", without"));
            TestGame t;
            t.game.settings.spanishKeyboard = option;
            typeAfterFlush(t.console, c.keys + std::vector{kEnter});
            LineRequest request;
            request.row = kRow;
            request.column = kColumn;
            request.maxLength = 10;
            const LineResult result = editLine(t.game, request);
            const std::string& expected = option ? c.spanish : c.plain;
            EXPECT_EQ(cp437ToUtf8(result.text), expected);
            EXPECT_EQ(t.console.text(kRow, kColumn, static_cast<int>(utf8ToCp437(expected).size())),
                      expected)
                << "the echo";
        }
    }
}

TEST(EditLine, KeysTypedAheadAreDiscarded) {
    TestGame t;
    t.console.typeTextNow("abcdefghij");
    typeAfterFlush(t.console, {"x", kEnter});
    LineRequest request{.row = kRow, .column = kColumn, .maxLength = 10};
    EXPECT_EQ(editLine(t.game, request).text, "X");
}

TEST(FlushKeyboard, PollsExactlyTenTimes) {
    TestGame t;
    t.console.typeTextNow("abcdefghi");
    t.console.typeNow(F1);  // an extended key counts as one
    t.console.typeNow("k");
    flushKeyboard(t.game);
    EXPECT_EQ(t.console.polls(), 10);
    EXPECT_EQ(t.console.pendingKeys(), 1u);
    EXPECT_EQ(t.console.pollKey(), "k");

    TestGame idle;
    flushKeyboard(idle.game);
    EXPECT_EQ(idle.console.polls(), 10);
}

TEST(EditLine, NeverChangesColours) {
    TestGame t;
    t.console.setColours(kLightGreen, kBlack);
    typeAfterFlush(t.console, {"a", "b", kBackspace, kEnter});
    LineRequest request{
        .row = kRow, .column = kColumn, .maxLength = 10, .timed = true, .timeLimit = 20};
    editLine(t.game, request);
    EXPECT_EQ(t.console.foregrounds(kRow).substr(kColumn - 1, 2), "AA");
    EXPECT_EQ(t.console.foregrounds(10).substr(54, 4), "AAAA") << "countdown";
    EXPECT_EQ(t.console.foreground(), kLightGreen);
    EXPECT_EQ(t.console.background(), kBlack);
}

// The answer field of the play screen, against the clock.
LineRequest answerRequest(float limit) {
    return LineRequest{.row = 21, .column = 30, .maxLength = 20, .timed = true, .timeLimit = limit};
}

// When the editor starts listening: the call's clock plus the flush.
double listeningTime(const TestGame& t, double callTime) {
    return callTime + 10 * t.console.pollStep;
}

TEST(EditLineTimed, NoKeyTimesOutWithEmptyText) {
    TestGame t;
    const double start = t.console.clock();
    const LineResult result = editLine(t.game, answerRequest(20));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.text, "");
    const double elapsed = t.console.clock() - listeningTime(t, start);
    EXPECT_GE(elapsed, 19.8);
    EXPECT_LT(elapsed, 19.8 + 2 * t.console.pollStep);
    EXPECT_EQ(t.console.text(10, 55, 4), " 0.0");
    EXPECT_EQ(t.console.cursorRow(), 21);
    EXPECT_EQ(t.console.cursorColumn(), 30);
    EXPECT_TRUE(t.console.cursorVisible());
}

TEST(EditLineTimed, TimeoutReturnsWhatWasTyped) {
    TestGame t;
    t.console.typeTextAt(t.console.clock() + 3.0, "abcde");
    const LineResult result = editLine(t.game, answerRequest(40));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.text, "ABCDE");
    EXPECT_EQ(t.console.text(21, 30, 6), "ABCDE ");
    EXPECT_EQ(t.console.cursorColumn(), 35);
    EXPECT_EQ(t.console.text(10, 55, 4), " 0.0");
}

TEST(EditLineTimed, CountdownShownAtChosenTimes) {
    struct Sample {
        double elapsed;  // since the editor started listening
        const char* shown;
        int cursorColumn;  // "AB" is typed one second in
    };
    const Sample samples[] = {
        {0.02, "20.0", 30}, {4.97, "15.0", 32}, {10.52, " 9.5", 32}, {19.68, " 0.3", 32}};
    TestGame t;
    const double listening = listeningTime(t, t.console.clock());
    t.console.typeTextAt(listening + 1.0, "ab");
    std::vector<std::string> seen;
    std::size_t next = 0;
    t.console.onPoll = [&](TestConsole& console) {
        if (next < std::size(samples) && console.clock() >= listening + samples[next].elapsed) {
            seen.push_back(console.text(10, 55, 4));
            // Between drawings the cursor is back in the field, shown.
            EXPECT_EQ(console.cursorRow(), 21);
            EXPECT_EQ(console.cursorColumn(), samples[next].cursorColumn);
            EXPECT_TRUE(console.cursorVisible());
            ++next;
        }
    };
    editLine(t.game, answerRequest(20));
    ASSERT_EQ(seen.size(), std::size(samples));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], samples[i].shown) << "at " << samples[i].elapsed << " s";
    }
}

std::vector<SoundCall> burstCalls(const RecordingSound& sound) {
    std::vector<SoundCall> out;
    for (const auto& call : sound.calls) {
        if (call.kind == SoundCall::kBursts) {
            out.push_back(call);
        }
    }
    return out;
}

TEST(EditLineTimed, TheWarningSoundsFromElevenToTenSecondsLeftAndEveryPollStopsTheTone) {
    TestGame t;
    const double deadline = listeningTime(t, t.console.clock()) + 20;
    editLine(t.game, answerRequest(20));

    const auto bursts = burstCalls(t.sound);
    ASSERT_EQ(bursts.size(), 1u) << "one series for the whole second";
    EXPECT_EQ(bursts[0].frequency, 2068.0);
    EXPECT_NEAR(deadline - bursts[0].time, 11.0, 0.001) << "starts as the second starts";
    EXPECT_NEAR(bursts[0].time + bursts[0].seconds, deadline - 10.0, 1e-6) << "ends with it";
    // The passes start no tick of their own; each stops the tone after its poll.
    EXPECT_EQ(t.sound.countTones(1), 0u);
    EXPECT_EQ(t.sound.countTones(0), static_cast<std::size_t>(t.console.polls() - 10));
    EXPECT_EQ(t.sound.calls.back().kind, SoundCall::kTone);
    EXPECT_EQ(t.sound.calls.back().ticks, 0) << "a tone left sounding";
}

TEST(EditLineTimed, AnEntryEndedDuringTheWarningStopsItsBursts) {
    struct Case {
        const char* what;
        double enterAt;  // seconds left
        std::size_t series;
        bool stopped;
    };
    const Case cases[] = {
        {"before the warning", 15.0, 0, false},
        {"during the warning", 10.5, 1, true},
        {"after the warning", 5.0, 1, false},
    };
    for (const Case& c : cases) {
        TestGame t;
        const double deadline = listeningTime(t, t.console.clock()) + 20;
        t.console.typeTextAt(deadline - c.enterAt, "a\r");
        editLine(t.game, answerRequest(20));
        const auto bursts = burstCalls(t.sound);
        ASSERT_EQ(bursts.size(), c.series + (c.stopped ? 1 : 0)) << c.what;
        if (c.stopped) {
            EXPECT_EQ(bursts.back().seconds, 0) << c.what;
            EXPECT_NEAR(bursts.back().time, deadline - c.enterAt, 0.01) << c.what;
        }
    }
}

// The game sleeps between the moments the countdown changes: every poll of
// a timed entry shows a new value, except the wake-up that starts the
// warning second, in the middle of the 11.0 on the screen.
TEST(EditLineTimed, WakesOnlyWhenTheCountdownChangesTheWarningStartsOrTheTimeIsUp) {
    TestGame t;
    std::vector<std::string> shown;
    long polls = 10;  // the flush's
    t.console.onPoll = [&](TestConsole& console) {
        // Called while the editor waits as well: only the polls count.
        if (console.polls() > polls) {
            polls = console.polls();
            shown.push_back(console.text(10, 55, 4));
        }
    };
    const LineResult result = editLine(t.game, answerRequest(20));
    ASSERT_TRUE(result.timedOut);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "20.0");
    EXPECT_EQ(shown.back(), " 0.2") << "the wake-up at the timeout polls no more";
    std::vector<std::string> repeated;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] == shown[i - 1]) {
            repeated.push_back(shown[i]);
        }
    }
    EXPECT_EQ(repeated, std::vector<std::string>{"11.0"});
    EXPECT_EQ(shown.size(), 199u + 1u) << "20.0 down to 0.2, and the warning's start";
}

// While the program is stopped, or the window too small to show the game,
// the player cannot answer: that time is not taken from the answer.
TEST(EditLineTimed, TimeThePlayerCouldNotPlayIsNotTakenFromTheAnswer) {
    TestGame t;
    const double listening = listeningTime(t, t.console.clock());
    t.console.holdAt(listening + 3.0, 5.0);            // stopped, then continued
    t.console.hideAt(listening + 17.0, 7.0);           // a window too small, then enlarged
    t.console.typeTextAt(listening + 5.0, "ab");       // typed while stopped
    std::vector<std::pair<double, std::string>> seen;  // wall time, countdown
    t.console.onPoll = [&](TestConsole& console) {
        seen.emplace_back(console.wall(), console.text(10, 55, 4));
    };
    const LineResult result = editLine(t.game, answerRequest(20));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.text, "AB");
    EXPECT_NEAR(t.console.wall() - listening, 19.8 + 5.0 + 7.0, 0.01);
    // Just before and just after each hold the countdown shows the same.
    for (double holdEnd : {listening + 8.0, listening + 12.0 + 12.0}) {
        const auto after = std::find_if(seen.begin(), seen.end(),
                                        [&](const auto& s) { return s.first >= holdEnd; });
        ASSERT_NE(after, seen.end());
        ASSERT_NE(after, seen.begin());
        EXPECT_EQ(std::prev(after)->second, after->second) << "at " << holdEnd - listening;
    }
}

// However long the player takes, a wait costs a poll per key and one more.
TEST(EditLine, WaitingForKeysCostsNoPolls) {
    for (const bool timed : {false, true}) {
        TestGame t;
        const double start = t.console.clock();
        t.console.typeAt(start + 5.0, "a");
        t.console.typeAt(start + 9.0, kEnter);
        LineRequest request{.row = 22, .column = 39, .maxLength = 2, .timeLimit = 60};
        request.timed = timed;
        const long wakeUps = timed ? 9 * 10 : 0;  // the countdown's tenths
        EXPECT_EQ(editLine(t.game, request).text, "A");
        EXPECT_LE(t.console.polls() - 10, 2 * 2 + wakeUps + 1) << (timed ? "timed" : "untimed");
    }
}

TEST(EditLine, UntimedDrawsNoCountdownAndSoundsNoTick) {
    TestGame t;
    t.console.moveCursor(10, 55, false);
    t.console.write("XXXX");
    const double start = t.console.clock();
    t.console.typeAt(start + 9.5, "a");
    t.console.typeAt(start + 25.0, kEnter);
    LineRequest request{.row = 22, .column = 39, .maxLength = 2, .timeLimit = 20};
    const LineResult result = editLine(t.game, request);
    EXPECT_EQ(result.text, "A");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(t.console.text(10, 55, 4), "XXXX");
    EXPECT_EQ(t.sound.countTones(1), 0u);
    EXPECT_EQ(t.sound.countTones(0), static_cast<std::size_t>(t.console.polls() - 10));
}

}  // namespace
}  // namespace qr
