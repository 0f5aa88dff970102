#pragma once
// What a stop nobody announced (SIGSTOP, then SIGCONT) may take out of the
// game's time. The process learns only that it went on again, not when it
// stopped; so the console tells, as it goes, the earliest moment a stop
// could have begun without the player having had that time to play:
//
// - while it runs, the moment it last read the clock (the player's time
//   stopped no earlier than that);
// - while it waits, the moment the wait was to end: a stop within the wait
//   began before that, so leaving out only what came after it never gives
//   the player time. The player may lose up to the rest of that one wait.
//
// Signal-safe: lock-free atomics only, so continued() may run in a handler.

#include <atomic>
#include <cstdint>
#include <limits>

namespace qr {

class UnannouncedStops {
  public:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

    // The clock was read at now (nanoseconds on a monotonic clock) and the
    // game runs on.
    void running(std::int64_t now) { earliest_.store(now); }
    // The game waits from start until at most until (kNever for no limit).
    // A stop in the wait began before until; the time before the stop was
    // the player's or the stop's, and which is not known: it stays counted.
    void waiting(std::int64_t /*start*/, std::int64_t until) { earliest_.store(until); }
    // The process went on at now after a stop: what came after the earliest
    // moment is left out.
    void continued(std::int64_t now) {
        const std::int64_t earliest = earliest_.load();
        if (now > earliest) {
            pending_.fetch_add(now - earliest);
        }
    }
    // The nanoseconds to leave out of the game's time, each span once.
    std::int64_t take() { return pending_.exchange(0); }

  private:
    std::atomic<std::int64_t> earliest_{kNever};
    std::atomic<std::int64_t> pending_{0};
    static_assert(std::atomic<std::int64_t>::is_always_lock_free);
};

}  // namespace qr
