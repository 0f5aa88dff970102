#pragma once
// Every sound the game makes, by name.

#include <string_view>

#include "sound/sound_device.h"

namespace qr {

inline constexpr std::string_view kOpeningTune = "MBT32L4O3DAO4DP20T200FT64F#2";
inline constexpr std::string_view kTitleChime = "MBL4O4T200FT64F#2";
inline constexpr std::string_view kCorrectTune = "MBT100L16O4F#DF#AO5D3";
inline constexpr std::string_view kWrongTune = "MBL16T32O4AF#O3A8";
inline constexpr std::string_view kNearMissTune = "MBT100L16O4F#DF#";
inline constexpr std::string_view kEndOfGameTuneFirst = "L16T32O4A16O5D32";
inline constexpr std::string_view kEndOfGameTuneSecond = "L16T32O5F25P64P64F20F#12";
inline constexpr double kTickFrequency = 2068.0;

inline void openingTune(SoundDevice& sound) {
    sound.playMusic(kOpeningTune);
}
inline void titleChime(SoundDevice& sound) {
    sound.playMusic(kTitleChime);
}
inline void correctTune(SoundDevice& sound) {
    sound.playMusic(kCorrectTune);
}
inline void wrongTune(SoundDevice& sound) {
    sound.playMusic(kWrongTune);
}
inline void nearMissTune(SoundDevice& sound) {
    sound.playMusic(kNearMissTune);
}
inline void endOfGameTune(SoundDevice& sound) {
    sound.playMusic(kEndOfGameTuneFirst);
    sound.playMusic(kEndOfGameTuneSecond);
}
inline void beepTick(SoundDevice& sound) {
    sound.playTone(kTickFrequency, 1);
}
inline void toneOff(SoundDevice& sound) {
    sound.playTone(kTickFrequency, 0);
}
// The warning while ten-and-a-fraction seconds of a timed entry remain: the
// tick started on every pass and stopped after every poll, as bursts the
// device sounds by itself.
inline void warningBursts(SoundDevice& sound, double seconds) {
    sound.playBursts(kTickFrequency, seconds);
}
inline void warningBurstsOff(SoundDevice& sound) {
    sound.playBursts(kTickFrequency, 0);
}

}  // namespace qr
