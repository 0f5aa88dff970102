#pragma once
// A sound device for tests that notes every call with the virtual time.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/sound_device.h"

namespace qr {

struct SoundCall {
    enum Kind { kMusic, kTone, kBeep, kBursts };
    Kind kind;
    double time;
    std::string macro;  // kMusic
    double frequency = 0;
    double ticks = 0;    // kTone
    double seconds = 0;  // kBursts
};

class RecordingSound : public SoundDevice {
  public:
    explicit RecordingSound(std::function<double()> clock = {}) : clock_(std::move(clock)) {}

    void playMusic(std::string_view macro) override {
        calls.push_back({SoundCall::kMusic, now(), std::string(macro)});
    }
    void playTone(double frequency, double ticks) override {
        calls.push_back({SoundCall::kTone, now(), {}, frequency, ticks});
    }
    void beep() override { calls.push_back({SoundCall::kBeep, now(), {}}); }
    void playBursts(double frequency, double seconds) override {
        calls.push_back({SoundCall::kBursts, now(), {}, frequency, 0, seconds});
    }

    std::size_t count(std::string_view macro) const {
        std::size_t n = 0;
        for (const auto& call : calls) {
            n += call.kind == SoundCall::kMusic && call.macro == macro;
        }
        return n;
    }
    std::size_t countTones(double ticks) const {
        std::size_t n = 0;
        for (const auto& call : calls) {
            n += call.kind == SoundCall::kTone && call.ticks == ticks;
        }
        return n;
    }
    std::size_t countBeeps() const { return beepTimes().size(); }
    std::vector<double> beepTimes() const {
        std::vector<double> times;
        for (const auto& call : calls) {
            if (call.kind == SoundCall::kBeep) {
                times.push_back(call.time);
            }
        }
        return times;
    }

    std::vector<SoundCall> calls;

  private:
    double now() const { return clock_ ? clock_() : 0.0; }
    std::function<double()> clock_;
};

}  // namespace qr
