#include "play/feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "layout/frames.h"
#include "play/game_screen.h"
#include "play_fixture.h"
#include "sound/cues.h"
#include "support/case_names.h"

namespace qr {
namespace {

using testing::FieldFrame;
using testing::PlayTable;

constexpr double kPause = 0.15;
constexpr double kPoll = 0.001;
constexpr double kMessage = 20 * kPause;  // typeMessage always takes 20 pauses
// The closing wait: the flush, 90 pauses' time from its end, and the last
// poll, which finds no key.
constexpr double kClosingWait = 10 * kPoll + 90 * kPause + kPoll;

// Makes the generator's last number fall into the given third of [0, 1).
void drawIntoThird(Game& game, int third) {
    while (static_cast<int>(std::floor(3 * game.random.next())) != third) {
    }
}

// A turn of player 1 at the point where the answer has been typed.
struct Turn {
    explicit Turn(std::string stored, int value = 50) {
        auto& state = t.game.state;
        drawGameScreen(t.game);
        state.currentPlayer = 1;
        state.currentQuestion = 1;
        state.answerPool[1] = cp437(stored);
        state.questionValue = value;
        drawPanel(t.game, 1);
        start = t.console.clock();
    }
    double elapsed() { return t.console.clock() - start; }
    PlayTable t;
    double start = 0;
};

std::string filmDump(const std::vector<FieldFrame>& film, double start) {
    std::ostringstream out;
    for (const auto& f : film)
        out << "  " << f.time - start << " |" << f.text << "| " << f.colours << "\n";
    return out.str();
}

struct Shown {
    std::string text;  // the 20 field cells, UTF-8
    char colour;       // of every cell that is not blank
};

struct SequenceCase {
    const char* what;
    Verdict verdict;
    std::string stored;
    std::string typed;
    int value;
    std::string_view tune;
    std::vector<Shown> shown;  // in this order
    int points;
    double duration;
};

class Sequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequences, TuneMessagesAnswerPointsAndLength) {
    const auto& c = GetParam();
    Turn turn(c.stored, c.value);
    drawIntoThird(turn.t.game, 0);
    giveFeedback(turn.t.game, c.verdict, c.typed);

    const auto& film = turn.t.film;
    auto at = film.begin();
    for (const auto& want : c.shown) {
        at = std::find_if(at, film.end(), [&](const FieldFrame& f) { return f.text == want.text; });
        ASSERT_NE(at, film.end()) << c.what << ": the field never showed |" << want.text
                                  << "| in its turn; it showed\n"
                                  << filmDump(film, turn.start);
        // Colours count only where something is written.
        std::string expected = at->colours;
        for (std::size_t i = 0; i < at->cells.size(); ++i) {
            if (at->cells[i] != ' ')
                expected[i] = want.colour;
        }
        EXPECT_EQ(at->colours, expected) << c.what << ": colours of |" << want.text << "|";
    }
    const auto& state = turn.t.game.state;
    EXPECT_EQ(state.players[1].score, c.points) << c.what;
    EXPECT_NEAR(turn.elapsed(), c.duration, 1e-9) << c.what;
    ASSERT_FALSE(turn.t.sound.calls.empty());
    EXPECT_EQ(turn.t.sound.calls.front().macro, c.tune) << c.what << ": the first sound";
    EXPECT_EQ(turn.t.sound.countTones(1), static_cast<std::size_t>(c.points / 5)) << c.what;
    EXPECT_EQ(turn.t.console.text(21, 30, 21), std::string(21, ' ')) << c.what;
    EXPECT_EQ(turn.t.console.backgrounds(2).substr(10, 16), std::string(16, '7'))
        << c.what << ": the panel stays highlighted";
}

// clang-format off
const Shown kPraise[] = {{"      MUY BIEN!☻    ", '3'}, {"      MUY BIEN!     ", '3'}};
constexpr double kCloseOrWrong = 2 * kMessage + kClosingWait;
INSTANTIATE_TEST_SUITE_P(Verdicts, Sequences, ::testing::Values(
    SequenceCase{"correct, 60", Verdict::correct, "MADRID", "MADRID", 60, kCorrectTune,
                 {kPraise[0], kPraise[1]}, 60, kMessage + 12 * kPause},
    SequenceCase{"correct, 40", Verdict::correct, "MADRID", "MADRID", 40, kCorrectTune,
                 {kPraise[0], kPraise[1]}, 40, kMessage + 8 * kPause},
    SequenceCase{"close, 50", Verdict::close, "MADRID", "MADRIT", 50, kNearMissTune,
                 {{"      POR POCO!☺    ", 'E'}, {"       MADRID       ", 'E'}}, 25,
                 kCloseOrWrong + 5 * kPause},
    SequenceCase{"close, 60", Verdict::close, "MADRID", "MADRIT", 60, kNearMissTune,
                 {{"      POR POCO!☺    ", 'E'}, {"       MADRID       ", 'E'}}, 30,
                 kCloseOrWrong + 6 * kPause},
    SequenceCase{"close, 40", Verdict::close, "MADRID", "MADRIT", 40, kNearMissTune,
                 {{"      POR POCO!☺    ", 'E'}, {"       MADRID       ", 'E'}}, 20,
                 kCloseOrWrong + 4 * kPause},
    SequenceCase{"wrong text", Verdict::wrong, "MADRID", "BARCELONA", 50, kWrongTune,
                 {{"    QUE LASTIMA!    ", '4'}, {"       MADRID       ", '4'}}, 0,
                 kCloseOrWrong + 5 * kPause},
    SequenceCase{"nothing typed", Verdict::wrong, "MADRID", "", 50, kWrongTune,
                 {{"     LO SIENTO!     ", '4'}, {"       MADRID       ", '4'}}, 0,
                 kCloseOrWrong + 5 * kPause},
    SequenceCase{"a 20-character answer", Verdict::wrong, "ABCDEFGHIJKLMNOPQRST", "", 50,
                 kWrongTune, {{"     LO SIENTO!     ", '4'}, {"ABCDEFGHIJKLMNOPQRST", '4'}}, 0,
                 kCloseOrWrong + 5 * kPause},
    SequenceCase{"an answer with Ñ", Verdict::close, "ESPAÑA", "ESPANA", 50, kNearMissTune,
                 {{"      POR POCO!☺    ", 'E'}, {"       ESPAÑA       ", 'E'}}, 25,
                 kCloseOrWrong + 5 * kPause}),
    testing::ByWhat());
// clang-format on

TEST(AwardPoints, EachFivePointsTickWithTheNewScorePlainThenHighlighted) {
    struct Case {
        Verdict verdict;
        int value;
        int steps;
        double firstTick;  // after the start of the feedback
    };
    for (const Case c :
         {Case{Verdict::correct, 60, 12, kMessage}, Case{Verdict::close, 50, 5, 2 * kMessage}}) {
        Turn turn("MADRID", c.value);
        turn.t.game.state.players[1].score = 100;
        giveFeedback(turn.t.game, c.verdict, "MADRIT");
        const auto& tones = turn.t.sound.tones;
        ASSERT_EQ(tones.size(), static_cast<std::size_t>(c.steps)) << c.value;
        for (int i = 0; i < c.steps; ++i) {
            const auto& tone = tones[static_cast<std::size_t>(i)];
            EXPECT_NEAR(tone.time - turn.start, c.firstTick + i * kPause, 1e-9) << "tick " << i + 1;
            EXPECT_EQ(tone.text, "1:ANA" + std::string(10, ' ') + std::to_string(105 + 5 * i))
                << "tick " << i + 1;
            EXPECT_EQ(tone.backgrounds, std::string(18, '0'))
                << "tick " << i + 1 << ": the panel is drawn plain as the tick sounds";
        }
        EXPECT_EQ(turn.t.game.state.players[1].score, 100 + 5 * c.steps);
    }
}

TEST(AwardPoints, CorrectAnswerWaitsForNoKey) {
    Turn turn("MADRID", 60);
    giveFeedback(turn.t.game, Verdict::correct, "MADRID");
    EXPECT_EQ(turn.t.console.polls(), 0) << "the keyboard is not even looked at";
}

TEST(ClosingWait, AKeyEndsItOnlyOnceTheWaitHasBegun) {
    // The close sequence of a 50-point question: the wait starts after two
    // messages and five ticks.
    constexpr double waitStart = 2 * kMessage + 5 * kPause;
    struct Case {
        const char* what;
        double keyAt;  // after the start of the feedback; negative for none
        std::string key;
        double endsBy;
    };
    const Case cases[] = {
        {"no key", -1, "", waitStart + kClosingWait},
        {"while POR POCO! is typed", 1.0, "X", waitStart + kClosingWait},
        {"while the points count up", waitStart - 0.2, "X", waitStart + kClosingWait},
        {"during the wait", 10.0, "X", 10.0 + kPause + kPoll},
        {"a function key during the wait", 10.0, extendedKey(kScanF1), 10.0 + kPause + kPoll},
        {"during the flush that opens the wait", waitStart + 0.005, " ", waitStart + kClosingWait},
        {"just after that flush", waitStart + 0.02, " ", waitStart + 0.02 + kPause + kPoll},
    };
    for (const auto& c : cases) {
        Turn turn("MADRID", 50);
        if (c.keyAt >= 0)
            turn.t.console.typeAt(turn.start + c.keyAt, c.key);
        giveFeedback(turn.t.game, Verdict::close, "MADRIT");
        EXPECT_LE(turn.elapsed(), c.endsBy + 1e-9) << c.what;
        if (c.keyAt >= 0 && c.endsBy < waitStart + kClosingWait) {
            EXPECT_GE(turn.elapsed(), c.keyAt) << c.what;
        } else {
            EXPECT_NEAR(turn.elapsed(), waitStart + kClosingWait, 1e-9) << c.what;
        }
        EXPECT_EQ(turn.t.console.pendingKeys(), 0u) << c.what << ": the key is taken";
        EXPECT_FALSE(turn.t.console.cursorVisible()) << c.what;
    }
}

TEST(Praise, ComesFromTheLastNumberDrawnAndDrawsNoNewOne) {
    const std::string praises[] = {"      MUY BIEN!     ", "     EXCELENTE!     ",
                                   "       BRAVO!       "};
    for (int third = 0; third < 3; ++third) {
        Turn turn("MADRID", 40);
        drawIntoThird(turn.t.game, third);
        RandomGenerator untouched = turn.t.game.random;
        for (int answer = 1; answer <= 2; ++answer) {
            giveFeedback(turn.t.game, Verdict::correct, "MADRID");
            const FieldFrame* last = &turn.t.film.back();
            EXPECT_EQ(last->text, praises[third]) << "third " << third << ", answer " << answer;
        }
        EXPECT_EQ(turn.t.game.random.last(), untouched.last());
        EXPECT_EQ(turn.t.game.random.next(), untouched.next()) << "no number was drawn";
    }
}

}  // namespace
}  // namespace qr
