#include "sound/music.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sound/cues.h"

namespace qr {
namespace {

// Equal-tempered pitches by their scientific names (middle C is C4, and the
// notation's octave 3).
constexpr double D4 = 293.6648, A4 = 440.0, D5 = 587.3295, F5 = 698.4565, Fs5 = 739.9888,
                 A5 = 880.0, D6 = 1174.6591, F6 = 1396.9129, Fs6 = 1479.9777, C1 = 32.7032,
                 C3 = 130.8128, C5 = 523.2511, C7 = 2093.0045, C8 = 4186.0090;
constexpr double kRest = 0;

struct Note {
    double frequency;  // kRest for a rest
    double start;
    double length;
};

std::string describe(const std::vector<MusicEvent>& events) {
    std::ostringstream out;
    for (const auto& e : events) {
        out << "  " << e.frequency << " Hz at " << e.start << " for " << e.sounding << " of "
            << e.length << "\n";
    }
    return out.str();
}

// Notes sound for 7/8 of their slot and rests not at all.
void expectEvents(const std::vector<MusicEvent>& got, const std::vector<Note>& want) {
    ASSERT_EQ(got.size(), want.size()) << describe(got);
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i) + "\n" + describe(got));
        EXPECT_NEAR(got[i].frequency, want[i].frequency, 0.1);
        EXPECT_NEAR(got[i].start, want[i].start, 1e-9);
        EXPECT_NEAR(got[i].length, want[i].length, 1e-9);
        const double sounding = want[i].frequency == kRest ? 0.0 : want[i].length * 7 / 8;
        EXPECT_NEAR(got[i].sounding, sounding, 1e-9);
    }
}

// A cue's strings played one after another from the start-up state, the
// later ones starting where the earlier ended, as the queue plays them.
struct Played {
    std::vector<MusicEvent> events;
    std::vector<double> lengths;
    MusicState state;
};
Played play(const std::vector<std::string_view>& strings) {
    Played played;
    double offset = 0;
    for (auto macro : strings) {
        Music music = parseMusic(macro, played.state);
        for (auto e : music.events) {
            e.start += offset;
            played.events.push_back(e);
        }
        played.lengths.push_back(music.length);
        offset += music.length;
    }
    return played;
}

struct CueCase {
    const char* name;
    std::vector<std::string_view> strings;
    std::vector<Note> notes;
    std::vector<double> lengths;
};

const std::vector<CueCase>& cueCases() {
    static const std::vector<CueCase> cases = {
        {"openingTune",
         {kOpeningTune},
         {{D4, 0, 1.875},
          {A4, 1.875, 1.875},
          {D5, 3.75, 1.875},
          {kRest, 5.625, 0.375},
          {F5, 6.0, 0.3},
          {Fs5, 6.3, 1.875}},
         {8.175}},
        {"titleChime", {kTitleChime}, {{F5, 0, 0.3}, {Fs5, 0.3, 1.875}}, {2.175}},
        {"correctTune",
         {kCorrectTune},
         {{Fs5, 0, 0.15}, {D5, 0.15, 0.15}, {Fs5, 0.3, 0.15}, {A5, 0.45, 0.15}, {D6, 0.6, 0.8}},
         {1.4}},
        {"wrongTune",
         {kWrongTune},
         {{A5, 0, 0.46875}, {Fs5, 0.46875, 0.46875}, {A4, 0.9375, 0.9375}},
         {1.875}},
        {"nearMissTune",
         {kNearMissTune},
         {{Fs5, 0, 0.15}, {D5, 0.15, 0.15}, {Fs5, 0.3, 0.15}},
         {0.45}},
        // One phrase: the second string starts exactly where the first ends.
        {"endOfGameTune",
         {kEndOfGameTuneFirst, kEndOfGameTuneSecond},
         {{A5, 0, 0.46875},
          {D6, 0.46875, 0.234375},
          {F6, 0.703125, 0.3},
          {kRest, 1.003125, 0.1171875},
          {kRest, 1.1203125, 0.1171875},
          {F6, 1.2375, 0.375},
          {Fs6, 1.6125, 0.625}},
         {0.703125, 1.534375}},
    };
    return cases;
}

TEST(Music, EveryCuePlaysItsNotesAtTheirTimesAndLasts) {
    for (const auto& cue : cueCases()) {
        SCOPED_TRACE(cue.name);
        const Played played = play(cue.strings);
        expectEvents(played.events, cue.notes);
        ASSERT_EQ(played.lengths.size(), cue.lengths.size());
        for (std::size_t i = 0; i < cue.lengths.size(); ++i) {
            EXPECT_NEAR(played.lengths[i], cue.lengths[i], 1e-9) << "string " << i;
        }
    }
}

TEST(Music, NearMissTuneIsTheOpeningOfCorrectTune) {
    const Played nearMiss = play({kNearMissTune});
    const Played correct = play({kCorrectTune});
    ASSERT_EQ(nearMiss.events.size(), 3u);
    ASSERT_GT(correct.events.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(nearMiss.events[i].frequency, correct.events[i].frequency) << i;
        EXPECT_EQ(nearMiss.events[i].start, correct.events[i].start) << i;
        EXPECT_EQ(nearMiss.events[i].length, correct.events[i].length) << i;
    }
}

TEST(Music, EveryCueSelectsBackgroundOrKeepsIt) {
    // Only the two end-of-game strings leave the mode alone, and they follow
    // the opening tune's MB in every run.
    for (const auto& cue : cueCases()) {
        MusicState state;
        state.background = true;
        for (auto macro : cue.strings) {
            parseMusic(macro, state);
        }
        EXPECT_TRUE(state.background) << cue.name;
    }
    MusicState start;
    EXPECT_FALSE(start.background);
    parseMusic(kOpeningTune, start);
    EXPECT_TRUE(start.background);
}

TEST(Music, TempoLengthOctaveAndModeCarryIntoTheNextString) {
    const Played played = play({"MBT60L8O2", "C", "C4", "C", "MF"});
    // O2 C at tempo 60: eighths of 0.5 s; a note's own length leaves the default.
    expectEvents(played.events, {{C3, 0, 0.5}, {C3, 0.5, 1.0}, {C3, 1.5, 0.5}});
    EXPECT_FALSE(played.state.background);
    EXPECT_EQ(played.state.tempo, 60);
    EXPECT_EQ(played.state.length, 8);
    EXPECT_EQ(played.state.octave, 2);

    const Played fresh = play({"C"});  // start-up values T120 L4 O4: 0.5 s
    expectEvents(fresh.events, {{C5, 0, 0.5}});
}

TEST(Music, AnythingOutsideTheNotationIsSkippedAndTheRestPlays) {
    // Each string holds one faulty command between two good notes; the fault
    // changes nothing, so both play as C of octave 4 quarters at tempo 120.
    const std::vector<std::string_view> faulty = {
        "CT31C",
        "CT256C",
        "CTC",
        "CL0C",
        "CL65C",
        "CLC",
        "CO7C",
        "COC",
        "CP0C",
        "CP65C",
        "CPC",
        "CC0C",
        "CC65C",
        "CXC",
        "C;#C",
        "C C",
        "CcC",
        "CMC",
        "CMXC",
        "C.C",
        "C-C",
        "C\x80\xff"
        "C",
        "CT99999999999999999999C",
        "CC99999999999999999999C",
    };
    for (auto macro : faulty) {
        SCOPED_TRACE(std::string(macro));
        MusicState state;
        const Music music = parseMusic(macro, state);
        expectEvents(music.events, {{C5, 0, 0.5}, {C5, 0.5, 0.5}});
        EXPECT_EQ(state.tempo, 120);
        EXPECT_EQ(state.length, 4);
        EXPECT_EQ(state.octave, 4);
    }
}

TEST(Music, LimitsOfEachNumberAreAccepted) {
    MusicState state;
    // T32 and T255, L1 and L64, O0 and O6, P1 and P64, a note of 1/1 and 1/64.
    expectEvents(parseMusic("T32L1O0CT255L64O6CP1P64C1C64O6B#", state).events,
                 {{C1, 0, 7.5},
                  {C7, 7.5, 240.0 / (64 * 255)},
                  {kRest, 7.5 + 240.0 / (64 * 255), 240.0 / 255},
                  {kRest, 7.5 + 240.0 / (64 * 255) + 240.0 / 255, 240.0 / (64 * 255)},
                  {C7, 7.5 + 2 * 240.0 / (64 * 255) + 240.0 / 255, 240.0 / 255},
                  {C7, 7.5 + 2 * 240.0 / (64 * 255) + 2 * 240.0 / 255, 240.0 / (64 * 255)},
                  {C8, 7.5 + 3 * 240.0 / (64 * 255) + 2 * 240.0 / 255, 240.0 / (64 * 255)}});
}

TEST(Music, EmptyAndModeOnlyStringsPlayNothing) {
    MusicState state;
    for (auto macro : {"", "MB", "T100L16O4", "MF"}) {
        const Music music = parseMusic(macro, state);
        EXPECT_TRUE(music.events.empty()) << macro;
        EXPECT_EQ(music.length, 0) << macro;
    }
}

}  // namespace
}  // namespace qr
