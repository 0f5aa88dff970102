#pragma once
// A player at the test console who answers each prompt of a dialog in turn:
// every entry is typed a moment after the keyboard has gone quiet, as a
// person reads the screen before typing, so no entry is lost to a flush.

#include <stdexcept>
#include <string>
#include <vector>

#include "screen/test_console.h"

namespace qr::testing {

class ScriptedPlayer {
  public:
    static constexpr double kThinkTime = 0.1;
    // With the script done and nothing typed for this long, the dialog is
    // waiting for an answer the script does not give.
    static constexpr double kGiveUpTime = 30.0;

    ScriptedPlayer(TestConsole& console, std::vector<std::string> entries)
        : entries_(std::move(entries)) {
        console.onPoll = [this](TestConsole& c) { poll(c); };
    }
    ScriptedPlayer(const ScriptedPlayer&) = delete;  // the console holds on to this one
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // The console as it stood just before entry i was typed, to read its
    // screen with row(), text() and foregrounds().
    const TestConsole& before(std::size_t i) const { return snapshots_.at(i); }
    std::size_t typed() const { return snapshots_.size(); }

  private:
    void poll(TestConsole& console) {
        if (console.pendingKeys() > 0) {
            quietSince_ = -1;
            return;
        }
        if (quietSince_ < 0) {
            quietSince_ = console.clock();
        }
        const double quiet = console.clock() - quietSince_;
        if (next_ == entries_.size()) {
            if (quiet > kGiveUpTime) {
                throw std::runtime_error("the dialog asks for more than the script gives:\n" +
                                         console.dump());
            }
            return;
        }
        if (quiet < kThinkTime) {
            return;
        }
        snapshots_.push_back(console);
        snapshots_.back().onPoll = nullptr;
        console.typeTextNow(entries_[next_++]);
        quietSince_ = -1;
    }

    std::vector<std::string> entries_;
    std::vector<TestConsole> snapshots_;
    std::size_t next_ = 0;
    double quietSince_ = -1;
};

}  // namespace qr::testing
