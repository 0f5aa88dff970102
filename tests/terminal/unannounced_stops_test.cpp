// A storm of stops nobody announced (SIGSTOP, then SIGCONT) against the
// game's clock, on a virtual clock: the game waits for each tenth of its
// countdown as the line editor does, and stops of 25 ms fall anywhere.

#include "screen/platform/unannounced_stops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "screen/game_clock.h"

namespace qr {
namespace {

constexpr std::int64_t kMillisecond = 1'000'000;

struct StormResult {
    double playable;  // real seconds the process ran
    double game;      // what the game's clock went on by
    double waits;     // the waits made
};

// The console's rule over virtual nanoseconds: read the clock (taking in
// what a continue left out), then wait until the next tenth; a stop may
// come in the wait or in the drawing before it.
StormResult storm(int pairs, std::int64_t stopLength, std::int64_t drawing) {
    UnannouncedStops stops;
    GameClock clock(0.0, 0.0);
    std::int64_t now = 0;
    std::int64_t stopped = 0;
    auto read = [&] {
        clock.leaveOut(static_cast<double>(stops.take()) * 1e-9);
        stops.running(now);
        return clock.read(static_cast<double>(now) * 1e-9);
    };
    auto stop = [&] {
        now += stopLength;
        stopped += stopLength;
        stops.continued(now);
    };
    std::uint32_t random = 12345;  // a fixed sequence, for the same storm every run
    auto next = [&] {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % 1000u;  // 0 to 999
    };
    int waits = 0;
    for (int left = pairs; left > 0;) {
        const double game = read();
        const double deadline = (std::floor(game * 10.0 + 1e-9) + 1.0) / 10.0;
        // Most stops fall in a wait, some in the drawing before it.
        const unsigned where = next();
        now += drawing;
        if (where >= 900) {
            stop();
            --left;
        }
        const double seconds = deadline - read();
        const std::int64_t until = now + static_cast<std::int64_t>(std::ceil(seconds * 1e9));
        stops.waiting(now, until);
        ++waits;
        if (where < 600) {
            // The stop ends the wait early (the continue interrupts it).
            now += static_cast<std::int64_t>(static_cast<double>(until - now) * where / 600.0);
            stop();
            --left;
        } else {
            now = until;
        }
        stops.running(now);
    }
    const double game = read();
    return {static_cast<double>(now - stopped) * 1e-9, game, static_cast<double>(waits)};
}

TEST(UnannouncedStops, AStormOfStopsNeverGivesThePlayerTimeAndCostsAtMostAWaitEach) {
    const StormResult r = storm(60, 25 * kMillisecond, kMillisecond / 5);
    const double gained = r.playable - r.game;
    // The goal is 0.3 s for 60 pairs; only a stop in the drawing, after the
    // clock was read, can give anything: a fifth of a millisecond each.
    EXPECT_LE(gained, 60 * 0.0002 + 1e-6)
        << "ran " << r.playable << " s, the clock went on " << r.game << " s";
    EXPECT_GE(gained, -60 * 0.1) << "no stop costs more than one wait of a tenth";
}

TEST(UnannouncedStops, WithoutAStopNothingIsLeftOutAndAWaitWithNoEndLeavesOutNothing) {
    const StormResult calm = storm(0, 0, kMillisecond / 5);
    EXPECT_DOUBLE_EQ(calm.game, calm.playable);
    UnannouncedStops stops;
    stops.waiting(0, UnannouncedStops::kNever);
    stops.continued(5'000 * kMillisecond);
    EXPECT_EQ(stops.take(), 0) << "waiting for a key alone: the clock's time is no one's";
    stops.running(1'000 * kMillisecond);
    stops.continued(1'400 * kMillisecond);
    EXPECT_EQ(stops.take(), 400 * kMillisecond);
    EXPECT_EQ(stops.take(), 0) << "taken once";
}

}  // namespace
}  // namespace qr
