// The platform-neutral console core: the game clock and its holds, the
// blink, the damage tracker, the waiting console over a virtual platform,
// nextKey and the typed-key rule.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "screen/blink_phase.h"
#include "screen/game_clock.h"
#include "screen/screen_damage.h"
#include "screen/test_console.h"
#include "screen/typed_keys.h"
#include "screen/console_core.h"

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

// A platform in memory: real seconds move only when it blocks, and input
// arrives at set real times.
class VirtualPlatform : public ConsoleCore {
  public:
    VirtualPlatform() : ConsoleCore(500.0) {}
    struct Input {
        double at;
        std::string key;
    };
    std::deque<Input> input;  // a key "" shows the game again (a resize)
    double now = 0;
    std::vector<double> blocks;  // seconds asked for
    std::vector<bool> watched;   // whether input was watched
    int presents = 0;

    using ConsoleCore::holdClock;
    using ConsoleCore::releaseClock;
    using ConsoleCore::setHidden;

  protected:
    Woken block(double seconds, bool watchInput) override {
        blocks.push_back(seconds);
        watched.push_back(watchInput);
        const double until = now + seconds;
        if (watchInput && !input.empty() && input.front().at <= until) {
            now = std::max(now, input.front().at);
            return Woken::kByInput;
        }
        if (seconds == kNoDeadline) {
            throw std::logic_error("a wait nothing ends");
        }
        now = until;
        return Woken::kByTime;
    }
    void readInput() override {
        while (!input.empty() && input.front().at <= now) {
            if (input.front().key.empty()) {
                setHidden(false);
            } else {
                queueKey(input.front().key);
            }
            input.pop_front();
        }
        setInputMayBePending(false);
    }
    void present() override { ++presents; }
    double realSeconds() override { return now; }
};

TEST(ConsoleCore, WaitsForTheKeyOrTheTimeWhicheverComesFirst) {
    VirtualPlatform console;
    console.input.push_back({2.0, "a"});
    console.awaitKey(505.0);
    EXPECT_DOUBLE_EQ(console.clock(), 502.0);
    EXPECT_EQ(console.pollKey(), "a");
    console.awaitKey(504.0);
    EXPECT_DOUBLE_EQ(console.clock(), 504.0);
    EXPECT_EQ(console.pollKey(), "");
    console.sleepUntil(505.5);
    EXPECT_DOUBLE_EQ(console.clock(), 505.5);
    EXPECT_DOUBLE_EQ(console.blocks.back(), 1.5) << "one sleep for the time left";
}

TEST(ConsoleCore, WhileHiddenTheClockHoldsKeysWaitAndTimeEndsNoWait) {
    VirtualPlatform console;
    console.input.push_back({1.0, "k"});
    console.input.push_back({2.5, "l"});
    console.input.push_back({3.0, ""});
    console.setHidden(true);
    console.now = 2.0;
    EXPECT_EQ(console.pollKey(), "") << "a key typed while hidden waits";
    EXPECT_DOUBLE_EQ(console.clock(), 500.0);
    console.awaitKey(501.0);  // neither a key nor the time ends it: being seen again does
    EXPECT_DOUBLE_EQ(console.now, 3.0);
    EXPECT_DOUBLE_EQ(console.clock(), 500.0);
    console.now = 4.0;
    EXPECT_DOUBLE_EQ(console.clock(), 501.0);
    EXPECT_EQ(console.pollKey(), "k");
    EXPECT_EQ(console.pollKey(), "l");
    // A stop of its own within a hidden spell: shown again, it still holds.
    console.setHidden(true);
    console.holdClock();
    console.releaseClock();
    console.now = 9.0;
    EXPECT_DOUBLE_EQ(console.clock(), 501.0);
}

TEST(ConsoleCore, ReadsAheadAtMostTheCapThenLeavesInputWithThePlatform) {
    VirtualPlatform console;
    for (std::size_t i = 0; i < ConsoleCore::kMostKeysAhead + 5; ++i) {
        console.input.push_back({0.5, "x"});
    }
    console.sleepUntil(501.0);
    EXPECT_EQ(console.input.size(), 0u) << "one read takes all due (this platform reads all)";
    console.input.push_back({1.5, "y"});
    console.sleepUntil(502.0);
    EXPECT_FALSE(console.watched.back()) << "past the cap input is not watched";
    EXPECT_EQ(console.input.size(), 1u) << "and stays with the platform";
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
