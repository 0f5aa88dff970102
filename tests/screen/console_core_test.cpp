// The platform-neutral console core: the game clock and its holds, the
// blink, the damage tracker, the console core over the test console's
// virtual platform,
// nextKey and the typed-key rule.

#include "screen/console_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/blink_phase.h"
#include "screen/game_clock.h"
#include "screen/screen_damage.h"
#include "screen/test_console.h"
#include "screen/typed_keys.h"

namespace qr {
namespace {

TEST(GameClock, StandsStillWhileHeldAndLeavesOutOnlyWhatWasNotHeld) {
    struct Step {
        enum Kind { kRead, kHold, kRelease, kLeaveOut } kind;
        double at;     // source reading (seconds left out for kLeaveOut)
        double shows;  // for kRead
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"runs with its source", {{Step::kRead, 0, 100}, {Step::kRead, 2.5, 102.5}}},
        {"a hold stops it where it began",
         {{Step::kHold, 1, 0},
          {Step::kRead, 4, 101},
          {Step::kRelease, 6, 0},
          {Step::kRead, 7, 102}}},
        {"holding twice keeps the first start",
         {{Step::kHold, 1, 0}, {Step::kHold, 3, 0}, {Step::kRelease, 5, 0}, {Step::kRead, 5, 101}}},
        {"a release with no hold changes nothing", {{Step::kRelease, 3, 0}, {Step::kRead, 4, 104}}},
        {"a span left out afterwards is taken away",
         {{Step::kLeaveOut, 1.5, 0}, {Step::kRead, 4, 102.5}}},
        {"a span left out within a hold is part of it",
         {{Step::kHold, 1, 0},
          {Step::kLeaveOut, 2, 0},
          {Step::kRelease, 4, 0},
          {Step::kRead, 5, 102}}},
    };
    for (const Case& c : cases) {
        GameClock clock(100.0, 0.0);
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::kRead:
                    EXPECT_DOUBLE_EQ(clock.read(step.at), step.shows)
                        << c.what << " at " << step.at;
                    break;
                case Step::kHold:
                    clock.hold(step.at);
                    break;
                case Step::kRelease:
                    clock.release(step.at);
                    break;
                case Step::kLeaveOut:
                    clock.leaveOut(step.at);
                    break;
            }
        }
    }
    GameClock clock(100.0, 0.0);
    clock.leaveOut(2.0);
    EXPECT_DOUBLE_EQ(clock.sourceAt(105.0), 7.0) << "a timer's moment on the source";
}

TEST(BlinkPhase, ShownThenHiddenForHalfAPeriodEachAndTurnsOncePerHalf) {
    EXPECT_TRUE(BlinkPhase::shownAt(0.0));
    EXPECT_TRUE(BlinkPhase::shownAt(0.44));
    EXPECT_FALSE(BlinkPhase::shownAt(0.46));
    EXPECT_TRUE(BlinkPhase::shownAt(0.91));
    EXPECT_DOUBLE_EQ(BlinkPhase::nextTurn(0.1), 0.45);
    EXPECT_DOUBLE_EQ(BlinkPhase::nextTurn(0.5), 0.90);
    BlinkPhase phase;
    EXPECT_FALSE(phase.update(0.2));
    EXPECT_TRUE(phase.update(0.5));
    EXPECT_FALSE(phase.update(0.6));
    EXPECT_FALSE(phase.shown());
}

// What the tracker asks of a display.
struct RecordingRenderer : Renderer {
    int clears = 0;
    struct Drawn {
        int row, column;
        std::uint8_t character;
        bool blinkShown, afterClear;
    };
    std::vector<Drawn> drawn;
    void clearAll() override { ++clears; }
    void drawCell(int row, int column, const Cell& cell, bool blinkShown,
                  bool afterClear) override {
        drawn.push_back({row, column, cell.character, blinkShown, afterClear});
    }
};

TEST(ScreenDamage, RepaintsOnceThenSendsOnlyChangedCellsAndBlinkingOnesAtATurn) {
    TestConsole console;
    console.clearScreen();
    console.moveCursor(3, 5, false);
    console.write("ab");
    console.setColours(kYellow + kBlinking);
    console.moveCursor(7, 1, false);
    console.write("Z");
    ScreenDamage damage;
    RecordingRenderer renderer;
    damage.present(console, 25, false, true, renderer);
    EXPECT_EQ(renderer.clears, 1);
    EXPECT_EQ(renderer.drawn.size(), kScreenCells) << "every cell after a clear";
    EXPECT_TRUE(renderer.drawn.front().afterClear);
    EXPECT_EQ(damage.blinkingCells(), 1);

    renderer.drawn.clear();
    damage.present(console, 25, false, true, renderer);
    EXPECT_TRUE(renderer.drawn.empty()) << "nothing changed";

    console.setColours(kWhite);
    console.moveCursor(3, 6, false);
    console.write("c");
    console.setColours(kLightGrey);
    console.moveCursor(3, 5, false);
    console.write("a");  // what it holds already
    damage.present(console, 25, false, true, renderer);
    ASSERT_EQ(renderer.drawn.size(), 1u);
    EXPECT_EQ(renderer.drawn[0].row, 3);
    EXPECT_EQ(renderer.drawn[0].column, 6);
    EXPECT_FALSE(renderer.drawn[0].afterClear);
    EXPECT_EQ(damage.shown(3, 6).character, 'c');

    renderer.drawn.clear();
    damage.present(console, 25, true, false, renderer);
    ASSERT_EQ(renderer.drawn.size(), 1u) << "the blink's turn: the blinking cell alone";
    EXPECT_EQ(renderer.drawn[0].character, 'Z');
    EXPECT_FALSE(renderer.drawn[0].blinkShown);

    renderer.drawn.clear();
    damage.invalidate();
    damage.present(console, 24, false, true, renderer);
    EXPECT_EQ(renderer.clears, 2);
    EXPECT_EQ(renderer.drawn.size(), kScreenCells - kScreenColumns) << "rows 1 to 24 only";
}

// The core over the test console's virtual platform: real seconds move
// only when the platform blocks, and keys arrive at set wall times.
TEST(ConsoleCore, WaitsForTheKeyOrTheTimeWhicheverComesFirst) {
    TestConsole console(500.0);
    console.pollStep = 0;
    console.typeAt(502.0, "a");
    console.awaitKey(505.0);
    EXPECT_DOUBLE_EQ(console.clock(), 502.0);
    EXPECT_EQ(console.wakeUps(), 1) << "one sleep, ended by the key";
    EXPECT_EQ(console.pollKey(), "a");
    console.awaitKey(504.0);
    EXPECT_DOUBLE_EQ(console.clock(), 504.0);
    EXPECT_EQ(console.pollKey(), "");
    console.sleepUntil(505.5);
    EXPECT_DOUBLE_EQ(console.clock(), 505.5);
    EXPECT_EQ(console.wakeUps(), 3) << "one sleep for the time left";
}

TEST(ConsoleCore, WhileHiddenTheClockHoldsKeysWaitAndTimeEndsNoWait) {
    TestConsole console(500.0);
    console.pollStep = 0;
    console.typeAt(501.0, "k");
    console.typeAt(502.5, "l");
    console.hideAt(500.0, 3.0);
    console.advance(2.0);
    EXPECT_TRUE(console.hidden());
    EXPECT_EQ(console.pollKey(), "") << "a key typed while hidden waits";
    EXPECT_DOUBLE_EQ(console.clock(), 500.0);
    console.awaitKey(501.0);  // neither a key nor the time ends it: being seen again does
    EXPECT_DOUBLE_EQ(console.wall(), 503.0);
    EXPECT_DOUBLE_EQ(console.clock(), 500.0);
    console.advance(1.0);
    EXPECT_DOUBLE_EQ(console.clock(), 501.0);
    EXPECT_EQ(console.pollKey(), "k");
    EXPECT_EQ(console.pollKey(), "l");
    // A stop within a hidden spell: continued, the game still cannot be
    // seen, so its clock still stands.
    console.hideAt(505.0, 10.0);
    console.holdAt(507.0, 1.0);
    console.advance(6.0);
    EXPECT_DOUBLE_EQ(console.wall(), 511.0) << "the stop passed whole";
    EXPECT_DOUBLE_EQ(console.clock(), 502.0);
}

TEST(ConsoleCore, ReadsAheadAtMostTheCapThenLeavesInputWithThePlatform) {
    TestConsole console(500.0);
    console.pollStep = 0;
    const std::size_t typed = ConsoleCore::kMostKeysAhead + 5;
    for (std::size_t i = 0; i < typed; ++i) {
        console.typeAt(500.5, "x");
    }
    console.sleepUntil(501.0);
    EXPECT_EQ(console.keysReadAhead(), ConsoleCore::kMostKeysAhead);
    EXPECT_EQ(console.pendingKeys(), typed);
    console.typeAt(501.5, "y");
    const long wakeUps = console.wakeUps();
    console.sleepUntil(502.0);
    EXPECT_EQ(console.wakeUps(), wakeUps + 1) << "past the cap input is not watched";
    EXPECT_EQ(console.keysReadAhead(), ConsoleCore::kMostKeysAhead) << "it stays with the platform";
    std::string keys;
    for (std::size_t i = 0; i <= typed; ++i) {
        keys += console.pollKey();
    }
    EXPECT_EQ(keys, std::string(typed, 'x') + "y") << "every key once, in order";
}

// A key the core holds already when the player stops being able to play.
TEST(ConsoleCore, AKeyWaitingOutlastsAStopAndAHiddenSpellAndComesAfterwards) {
    TestConsole stopped(100.0);
    stopped.pollStep = 0;
    stopped.typeAt(101.0, "k");
    stopped.holdAt(102.0, 5.0);
    stopped.sleepUntil(103.0);
    EXPECT_DOUBLE_EQ(stopped.clock(), 103.0);
    EXPECT_DOUBLE_EQ(stopped.wall(), 108.0) << "the stop passed on the way";
    EXPECT_EQ(stopped.keysReadAhead(), 1u);
    EXPECT_EQ(stopped.pollKey(), "k");

    TestConsole hidden(100.0);
    hidden.pollStep = 0;
    hidden.typeAt(101.0, "k");
    hidden.hideAt(102.0, 5.0);
    hidden.sleepUntil(101.5);
    EXPECT_EQ(hidden.keysReadAhead(), 1u);
    hidden.advance(1.0);
    EXPECT_EQ(hidden.pollKey(), "") << "the key waits while the game cannot be seen";
    hidden.awaitKey(kNoDeadline);
    EXPECT_DOUBLE_EQ(hidden.wall(), 107.0) << "the wait for a key ends when it is seen";
    EXPECT_DOUBLE_EQ(hidden.clock(), 102.0);
    EXPECT_EQ(hidden.pollKey(), "k");
}

// The blink turns every 0.45 s of real time from the console's start, and a
// wait wakes for its turns only while a blinking cell is shown.
TEST(ConsoleCore, AWaitWakesAtEachTurnOfTheBlinkOnlyWhileACellBlinks) {
    struct Case {
        const char* what;
        bool blinking;
        bool hidden;   // for the first 4.5 s
        double until;  // the wait's deadline, after the start
        double wall;   // when it ends, after the start
        long wakeUps;
    };
    const Case cases[] = {
        {"a blinking cell: a wake-up at each of ten turns", true, false, 4.5, 4.5, 10},
        {"nothing blinks: one sleep", false, false, 4.5, 4.5, 1},
        {"hidden: the end of the spell, then the time", true, true, 0.1, 4.6, 2},
    };
    for (const Case& c : cases) {
        TestConsole console(100.0);
        console.pollStep = 0;
        console.moveCursor(7, 1, false);
        console.setColours(c.blinking ? kYellow + kBlinking : kYellow);
        console.write("Z");
        if (c.hidden) {
            console.hideAt(100.0, 4.5);
        }
        console.awaitKey(100.0 + c.until);
        EXPECT_DOUBLE_EQ(console.wall(), 100.0 + c.wall) << c.what;
        EXPECT_EQ(console.wakeUps(), c.wakeUps) << c.what;
    }
    TestConsole console(100.0);
    console.pollStep = 0;
    console.moveCursor(7, 1, false);
    console.setColours(kYellow + kBlinking);
    console.write("Z");
    console.pollKey();
    EXPECT_EQ(console.shownRow(7).substr(0, 1), "Z");
    console.sleepUntil(100.5);
    EXPECT_EQ(console.shownRow(7).substr(0, 1), " ") << "hidden from 0.45 s";
    EXPECT_EQ(console.row(7).substr(0, 1), "Z");
    console.sleepUntil(101.0);
    EXPECT_EQ(console.shownRow(7).substr(0, 1), "Z") << "shown again from 0.9 s";
}

// What the display is given: everything once, then what changed; nothing
// while hidden, and everything again once seen.
TEST(ConsoleCore, TheDisplayGetsWhatChangedAndAllAfterAHiddenSpell) {
    TestConsole console(100.0);
    console.pollStep = 0;
    console.pollKey();
    EXPECT_EQ(console.cellsDrawn(), static_cast<long>(kScreenCells));
    console.moveCursor(3, 1, false);
    console.write("abc");
    console.pollKey();
    EXPECT_EQ(console.cellsDrawn(), static_cast<long>(kScreenCells) + 3);
    EXPECT_EQ(console.shownRow(3).substr(0, 3), "abc");
    console.hideAt(100.5, 1.0);
    console.advance(0.6);
    console.moveCursor(3, 1, false);
    console.write("xyz");
    console.pollKey();
    EXPECT_EQ(console.cellsDrawn(), static_cast<long>(kScreenCells) + 3) << "hidden: nothing";
    EXPECT_EQ(console.shownRow(3).substr(0, 3), "abc");
    console.advance(1.0);
    console.pollKey();
    EXPECT_EQ(console.cellsDrawn(), 2 * static_cast<long>(kScreenCells) + 3)
        << "seen again: every cell";
    EXPECT_EQ(console.shownRow(3).substr(0, 3), "xyz");
}

TEST(NextKey, TheKeyTheDeadlineOrAKeyWaitingAlready) {
    struct Case {
        const char* what;
        double keyAt;     // after the start, negative for none
        double deadline;  // after the start
        const char* key;
        double endsAt;
        long polls;
    };
    const Case cases[] = {
        {"a key before the deadline", 2.0, 5.0, "k", 2.0, 2},
        {"the deadline first", 7.0, 5.0, "", 5.0, 2},
        {"a key waiting, the deadline past", 0.0, -1.0, "k", 0.0, 1},
        {"no key and the deadline past", -1.0, -1.0, "", 0.0, 1},
        {"a key with no deadline", 30.0, kNoDeadline, "k", 30.0, 2},
    };
    for (const Case& c : cases) {
        TestConsole console(100.0);
        console.pollStep = 0;
        if (c.keyAt >= 0) {
            console.typeAt(100.0 + c.keyAt, "k");
        }
        EXPECT_EQ(nextKey(console, 100.0 + c.deadline), c.key) << c.what;
        EXPECT_DOUBLE_EQ(console.clock(), 100.0 + c.endsAt) << c.what;
        EXPECT_EQ(console.polls(), c.polls) << c.what;
    }
}

TEST(TypedKeys, EnterTheEraseRuleCodePage437AndTheSmallFormOfCapitalAccents) {
    struct Case {
        int eraseByte;
        char32_t typed;
        int key;
    };
    const Case cases[] = {
        {127, U'\r', 13}, {127, U'\n', 13}, {127, 127, 8},    {127, 8, 127},
        {8, 8, 8},        {8, 127, 127},    {42, 127, 8},     {127, U'a', 'a'},
        {127, U'Ñ', 165}, {127, U'ñ', 164}, {127, U'¿', 168}, {127, U'Á', 160},
        {127, U'Ú', 163}, {127, U'É', 144}, {127, U'€', -1},  {127, 0, 0},
    };
    for (const Case& c : cases) {
        const TypedKeys keys(c.eraseByte);
        EXPECT_EQ(keys.keyByte(c.typed), c.key)
            << "U+" << std::hex << static_cast<unsigned>(c.typed) << " erase " << std::dec
            << c.eraseByte;
        EXPECT_EQ(keys.keyFor(c.typed).size(), c.key > 0 ? 1u : 0u);
    }
}

}  // namespace
}  // namespace qr
