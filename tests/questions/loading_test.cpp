#include "questions/loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "play/play.h"
#include "questions/format/record.h"
#include "support/fake_files.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::FakeFiles;
using testing::TestGame;

std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(NormalizeText, CapitalsEnyeAndTrailingBlanks) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"hola@" + blanks(77), cp437("HOLAÑ")},
        {blanks(20), " "},
        {" a b" + blanks(16), " A B"},
        {"", ""},
        {" ", " "},
        {"az AZ{`@", cp437("AZ AZ{`Ñ")},
        {std::string("X\0 ", 3), std::string("X\0", 2)},  // only code 32 is a blank
        {std::string("\0\0", 2), std::string("\0\0", 2)},
        {cp437("ñ é Ñ "), cp437("ñ é Ñ")},  // no accented letter changes
        {"0 SIN CAMBIO?", "0 SIN CAMBIO?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalizeText(c.text), c.expected) << "text \"" << cp437ToUtf8(c.text) << "\"";
    }
}

TEST(QuestionFlag, DigitAtTheHeadOrZero) {
    const std::pair<std::string, int> cases[] = {
        {"0 PREGUNTA?", 0}, {"1 DIBUJE?", 1}, {"9 X", 9}, {"  X", 0}, {"A X", 0}, {"", 0},
    };
    for (const auto& [question, flag] : cases) {
        EXPECT_EQ(questionFlag(question), flag) << "question \"" << question << "\"";
    }
}

TEST(LoadingScreen, WaitTextsCentredInRedUnderTheBanner) {
    TestGame t;
    showLoadingScreen(t.game);
    EXPECT_EQ(t.console.text(10, 26, 28), "ESPERE UN MOMENTO,POR FAVOR ");
    EXPECT_EQ(t.console.text(12, 26, 28), "ESTOY CARGANDO LAS PREGUNTAS");
    EXPECT_EQ(t.console.foregrounds(12).substr(25, 28), std::string(28, '4'));
    EXPECT_EQ(t.console.text(2, 13, 55), cp437ToUtf8(t.game.catalogue[Text::kTitleRow1]));
    EXPECT_EQ(t.console.text(11, 7, 66), blanks(66));  // nothing else: no progress display
}

// A game over a fake bank, with the facts each test asks about.
class Loading : public ::testing::Test {
  protected:
    void SetUp() override {
        // Loading without a disk error never waits for a key.
        t.console.onPoll = [](TestConsole& console) {
            throw std::runtime_error("key wait during loading:\n" + console.dump());
        };
    }

    struct Result {
        bool reshuffled;
        int firstSlot;  // slot of drawOrder the game's first question came from
        std::vector<int> records;
    };

    Result play(int players, int perPlayer) {
        GameState& s = t.game.state;
        s.playerCount = players;
        s.questionsPerPlayer = perPlayer;
        const int before = s.nextDraw;
        const int remainingBefore = s.questionsRemaining;
        const int needed = players * perPlayer;
        loadQuestions(t.game);
        // Without a reshuffle the game takes its questions off what remained.
        Result result{s.questionsRemaining != remainingBefore - needed, 0, {}};
        result.firstSlot = result.reshuffled ? s.nextDraw - needed : before;
        for (int k = 1; k <= needed; ++k) {
            result.records.push_back(FakeFiles::recordOf(s.questionPool[k]));
        }
        return result;
    }

    // The records in slots first.. of the current draw order.
    std::vector<int> slots(int first, int count) const {
        std::vector<int> out;
        for (int i = first; i < first + count; ++i) {
            out.push_back(t.game.state.drawOrder[i]);
        }
        return out;
    }

    void expectInvariant() const {
        const GameState& s = t.game.state;
        EXPECT_EQ(s.nextDraw - 1 + s.questionsRemaining, s.bankSize)
            << "nextDraw " << s.nextDraw << ", remaining " << s.questionsRemaining;
    }

    void expectPermutation() const {
        const GameState& s = t.game.state;
        std::vector<int> order = slots(1, s.bankSize);
        std::sort(order.begin(), order.end());
        for (int i = 1; i <= s.bankSize; ++i) {
            ASSERT_EQ(order[static_cast<std::size_t>(i - 1)], i) << "draw order lacks record " << i;
        }
    }

    FakeFiles files;
    TestGame t{&files};
};

TEST_F(Loading, GamesTakeSuccessiveStretchesOfOneOrderUntilItRunsOut) {
    struct Game {
        bool reshuffles;
        int firstSlot;
    };
    struct Case {
        int bank, players, perPlayer;
        std::vector<Game> games;
    };
    const Case cases[] = {
        // The third game finds exactly 50 left and uses them: the test is strict.
        {150, 2, 25, {{true, 1}, {false, 51}, {false, 101}, {true, 1}}},
        {100, 4, 25, {{true, 1}, {true, 1}, {true, 1}}},
        {120, 4, 25, {{true, 1}, {true, 1}}},
        {1500, 4, 25, {{true, 1}, {false, 101}, {false, 201}}},
        {45, 1, 15, {{true, 1}, {false, 16}, {false, 31}, {true, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bank of " + std::to_string(c.bank) + ", " + std::to_string(c.players) +
                     " x " + std::to_string(c.perPlayer));
        t.game.state = startState();
        files.setNumberedBank(c.bank);
        for (std::size_t g = 0; g < c.games.size(); ++g) {
            SCOPED_TRACE("game " + std::to_string(g + 1));
            const Result result = play(c.players, c.perPlayer);
            EXPECT_EQ(result.reshuffled, c.games[g].reshuffles);
            EXPECT_EQ(result.firstSlot, c.games[g].firstSlot);
            // The pools hold the stretch in drawing order.
            EXPECT_EQ(result.records, slots(c.games[g].firstSlot, c.players * c.perPlayer));
            EXPECT_EQ(t.game.state.bankSize, c.bank);
            EXPECT_TRUE(t.game.state.bankShuffled);
            expectInvariant();
            expectPermutation();
        }
    }
}

TEST_F(Loading, LeavesTheWaitingScreenOnDisplay) {
    files.setNumberedBank(20);
    t.console.write("OLD SCREEN");
    play(1, 15);
    EXPECT_EQ(t.console.text(10, 26, 28), "ESPERE UN MOMENTO,POR FAVOR ");
    EXPECT_EQ(t.console.text(12, 26, 28), "ESTOY CARGANDO LAS PREGUNTAS");
    EXPECT_EQ(t.console.text(1, 1, 5), blanks(5));
}

TEST_F(Loading, NoRecordTwiceWithinOneOrder) {
    files.setNumberedBank(300);
    std::set<int> seen;
    for (int game = 1; game <= 3; ++game) {
        for (int record : play(4, 25).records) {
            EXPECT_TRUE(seen.insert(record).second)
                << "record " << record << " again in game " << game;
        }
    }
    EXPECT_EQ(seen.size(), 300u);
    EXPECT_EQ(files.opens("A:NUMMAX"), 3) << "the count is read for every game";
    EXPECT_EQ(files.recordReads("A:PREGUNTA"), 300);
    EXPECT_EQ(files.openNow("A:PREGUNTA"), 0);
    EXPECT_EQ(files.openNow("A:NUMMAX"), 0);
}

// The bank on disk may be built again between two games (F3, F5): the count
// is read for every game, and another count starts a new order over the new
// bank, so that no record beyond it is ever asked for. The fixture throws at
// any key wait: no disk error screen either.
TEST_F(Loading, ACountChangedBetweenGamesStartsANewOrderOverTheNewBank) {
    struct Case {
        const char* what;
        int players, perPlayer;
        int bank, newBank;
        bool reshuffles;
        int firstSlot;
    };
    const Case cases[] = {
        {"200 rebuilt to 20, the whole bank a game", 1, 20, 200, 20, true, 1},
        {"200 rebuilt to 20, one player", 1, 15, 200, 20, true, 1},
        {"60 rebuilt to 200", 2, 25, 60, 200, true, 1},
        {"150 rebuilt to 149", 1, 15, 150, 149, true, 1},
        {"150 rebuilt to 151", 1, 15, 150, 151, true, 1},
        {"the same count: the order goes on", 2, 25, 150, 150, false, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.game.state = startState();
        files = FakeFiles();
        files.setNumberedBank(c.bank);
        play(c.players, c.perPlayer);
        files.setNumberedBank(c.newBank);
        const int readBefore = static_cast<int>(files.recordsRead("A:PREGUNTA").size());
        const Result result = play(c.players, c.perPlayer);
        EXPECT_EQ(result.reshuffled, c.reshuffles);
        EXPECT_EQ(result.firstSlot, c.firstSlot);
        EXPECT_EQ(t.game.state.bankSize, c.newBank);
        const int needed = c.players * c.perPlayer;
        EXPECT_EQ(result.records, slots(c.firstSlot, needed));
        const std::vector<long> read = files.recordsRead("A:PREGUNTA");
        for (std::size_t i = static_cast<std::size_t>(readBefore); i < read.size(); ++i) {
            EXPECT_LE(read[i], c.newBank) << "a record beyond the new bank";
        }
        EXPECT_EQ(files.recordReads("A:PREGUNTA"), static_cast<int>(read.size()))
            << "a record read failed";
        expectInvariant();
        expectPermutation();
    }
}

// A bank that changes between games with the count as it was goes on with
// its order: the count is the sign of another bank.
TEST_F(Loading, TheCountIsReadForEveryGameAndASameCountKeepsTheOrder) {
    files.setNumberedBank(200);
    files.setFile("A:NUMMAX", "60\r\n");
    play(2, 25);
    EXPECT_EQ(files.opens("A:NUMMAX"), 1);
    files.setFile("A:NUMMAX", "60 \r\n");  // written again, the same count
    EXPECT_FALSE(play(1, 10).reshuffled);
    EXPECT_EQ(files.opens("A:NUMMAX"), 2);
    files.setFile("A:NUMMAX", "200\r\n");
    EXPECT_TRUE(play(1, 10).reshuffled);
    EXPECT_EQ(t.game.state.bankSize, 200);
    EXPECT_EQ(files.opens("A:NUMMAX"), 3);
    expectInvariant();
}

// Plays the player at the disk error screen: each time it shows, the fix
// (with the number of the showing, from 1), then the space bar.
void fixAtTheErrorScreen(TestConsole& console, int& screens, std::function<void(int)> fix) {
    console.onPoll = [&screens, fix = std::move(fix)](TestConsole& c) {
        if (c.polls() > 10000) {
            throw std::runtime_error("still waiting for a key:\n" + c.dump());
        }
        if (c.text(10, 30, 21) == "ERROR EN LA DISKETERA") {
            fix(++screens);
            c.typeNow(" ");
        }
    };
}

// The bank replaced while its load is under way, or while the disk error
// screen is up: after the key the count is read again, and another count
// starts the load afresh over the new bank, never asking again for a record
// the new bank lacks. The same count retries the failed step, as ever.
TEST_F(Loading, ABankReplacedAtTheErrorScreenIsLoadedAfreshByItsNewCount) {
    struct Case {
        const char* what;
        int firstBank;
        // How the first load fails: the records cut down to this many, or
        // PREGUNTA gone when 0.
        int recordsLeft;
        int fixedBank;  // what the player puts in at the screen
        bool reshuffles;
    };
    const Case cases[] = {
        {"rebuilt to 20 under the load", 200, 20, 20, true},
        {"bank file gone, a larger bank put in", 60, 0, 300, true},
        {"records cut short, the whole bank put back", 200, 20, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFiles bank;
        bank.setNumberedBank(c.firstBank);
        TestGame game(&bank);
        GameState& s = game.game.state;
        s.playerCount = 4;
        s.questionsPerPlayer = 25;
        loadQuestions(game.game);  // the first game, whole
        const int seedsBefore = bank.opens("A:NUMMAX");
        // The second game's load: the count still says firstBank, while the
        // records are fewer; a record past them fails at once.
        if (c.recordsLeft == 0) {
            bank.removeFile("A:PREGUNTA");
        } else {
            bank.contents("A:PREGUNTA")
                .resize(static_cast<std::size_t>(c.recordsLeft) * kRecordSize);
        }
        int screens = 0;
        fixAtTheErrorScreen(game.console, screens, [&](int) { bank.setNumberedBank(c.fixedBank); });
        s.playerCount = 1;
        s.questionsPerPlayer = 15;
        const int remainingBefore = s.questionsRemaining;
        loadQuestions(game.game);
        EXPECT_EQ(screens, 1);
        EXPECT_EQ(s.bankSize, c.fixedBank);
        EXPECT_EQ(s.questionsRemaining != remainingBefore - 15, c.reshuffles);
        EXPECT_GT(bank.opens("A:NUMMAX"), seedsBefore + 1) << "the count read again after the key";
        std::set<int> loaded;
        for (int k = 1; k <= 15; ++k) {
            const int record = FakeFiles::recordOf(s.questionPool[k]);
            EXPECT_GE(record, 1);
            EXPECT_LE(record, c.fixedBank);
            loaded.insert(record);
        }
        EXPECT_EQ(loaded.size(), 15u);
        EXPECT_EQ(s.nextDraw - 1 + s.questionsRemaining, s.bankSize);
        EXPECT_EQ(bank.openNow("A:PREGUNTA"), 0);
    }
}

TEST_F(Loading, ABankSmallerThanTheGameStartsANewOrderOnlyWhenItRunsOut) {
    files.setNumberedBank(40);
    const Result first = play(2, 25);
    EXPECT_EQ(files.opens("A:NUMMAX"), 1) << "the count read once for the game";
    std::set<int> firstForty(first.records.begin(), first.records.begin() + 40);
    EXPECT_EQ(firstForty.size(), 40u) << "a question repeated before the order ran out";
    // The last ten come from the head of the new order.
    EXPECT_EQ(std::vector<int>(first.records.begin() + 40, first.records.end()), slots(1, 10));
    EXPECT_EQ(t.game.state.nextDraw, 11);
    EXPECT_EQ(t.game.state.questionsRemaining, 30);
    expectInvariant();

    const Result second = play(1, 25);  // 25 of the 30 left
    EXPECT_FALSE(second.reshuffled);
    EXPECT_EQ(second.records, slots(11, 25));
    expectInvariant();
    EXPECT_TRUE(play(1, 15).reshuffled);
    expectInvariant();
}

TEST_F(Loading, TheOrderComesFromTheClockAtTheReshuffleAndThePartnerFromTheWholeBank) {
    constexpr int kBank = 7;
    files.setNumberedBank(kBank);
    t.console.advance(123.456);
    const double clockAtLoad = t.console.clock();
    reshuffleBank(t.game);

    // The exchange rule over a generator seeded with that reading.
    RandomGenerator reference;
    reference.seed(clockAtLoad);
    std::vector<int> expected(kBank + 1);
    for (int i = 1; i <= kBank; ++i) {
        expected[static_cast<std::size_t>(i)] = i;
    }
    for (int i = 1; i <= kBank; ++i) {
        const int r = static_cast<int>(reference.next() * kBank + 1);
        std::swap(expected[static_cast<std::size_t>(r)], expected[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(slots(1, kBank), std::vector<int>(expected.begin() + 1, expected.end()));
    // Exactly one number drawn per slot.
    EXPECT_EQ(t.game.random.next(), reference.next());
}

TEST_F(Loading, AGameWithoutReshuffleNeitherSeedsNorDraws) {
    files.setNumberedBank(150);
    play(2, 25);
    RandomGenerator untouched = t.game.random;
    t.console.advance(60.0);
    play(2, 25);
    EXPECT_EQ(t.game.random.next(), untouched.next());
}

TEST_F(Loading, TheSameClockGivesTheSameOrderAndAnotherClockAnother) {
    files.setNumberedBank(100);
    const std::vector<int> first = play(4, 25).records;

    FakeFiles sameFiles;
    sameFiles.setNumberedBank(100);
    TestGame same(&sameFiles);
    same.game.state.playerCount = 4;
    same.game.state.questionsPerPlayer = 25;
    loadQuestions(same.game);
    EXPECT_EQ(same.game.state.questionPool, t.game.state.questionPool);

    t.console.advance(0.05);
    EXPECT_NE(play(4, 25).records, first);
}

TEST_F(Loading, PoolsHoldNormalizedFieldsPairedAndKeepOldEntriesBeyondTheGame) {
    std::vector<testing::FakeQuestion> questions;
    std::map<std::string, std::string> expected;  // question entry -> answer entry
    for (int n = 1; n <= 15; ++n) {
        const std::string number = std::to_string(n);
        const char flag = n == 1 ? 'x' : ' ';
        questions.push_back(
            {flag, "cuantas patas tiene una ara@a " + number + "?", "oc@o " + number});
        expected[cp437(n == 1 ? "X " : "  ") + cp437("CUANTAS PATAS TIENE UNA ARAÑA ") + number +
                 "?"] = cp437("OCÑO ") + number;
    }
    files.setBank(questions);
    GameState& s = t.game.state;
    s.questionPool[16] = "OLD";
    s.answerPool[100] = "OLD";
    play(1, 15);
    std::set<std::string> loaded;
    for (int k = 1; k <= 15; ++k) {
        const std::string& question = s.questionPool[k];
        ASSERT_TRUE(expected.count(question)) << "entry " << k << ": " << cp437ToUtf8(question);
        EXPECT_EQ(cp437ToUtf8(s.answerPool[k]), cp437ToUtf8(expected[question])) << "entry " << k;
        EXPECT_EQ(questionFlag(question), 0);
        loaded.insert(question);
    }
    EXPECT_EQ(loaded.size(), 15u);
    EXPECT_EQ(s.questionPool[16], "OLD");
    EXPECT_EQ(s.answerPool[100], "OLD");
}

// The forms OTRAS gives record n of the numbered bank: one for most, two for
// every third, none for every fifth.
std::vector<std::string> formsOf(int n) {
    if (n % 5 == 0) {
        return {};
    }
    const std::string form = "OTRA " + std::to_string(n);
    return n % 3 == 0 ? std::vector<std::string>{form, form + "B"} : std::vector<std::string>{form};
}

std::string othersFor(int bank) {
    std::string text;
    for (int n = 1; n <= bank; ++n) {
        std::string line = std::to_string(n);
        for (const std::string& form : formsOf(n)) {
            line += "|" + form;
        }
        text += formsOf(n).empty() ? "" : line + "\r\n";
    }
    return text;
}

TEST_F(Loading, EachQuestionTakesItsRecordsOtherFormsIntoThePool) {
    files.setNumberedBank(120);
    files.setFile("A:OTRAS", othersFor(120));
    GameState& s = t.game.state;
    s.otherPool[100] = {"OLD"};
    for (int game = 1; game <= 3; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const Result result = play(2, 20);
        for (int k = 1; k <= 40; ++k) {
            EXPECT_EQ(s.otherPool[k], formsOf(result.records[static_cast<std::size_t>(k - 1)]))
                << "entry " << k << ", record " << result.records[static_cast<std::size_t>(k - 1)];
        }
        expectInvariant();
    }
    EXPECT_EQ(s.otherPool[100], std::vector<std::string>{"OLD"}) << "beyond the game";
}

// OTRAS is optional: whatever is wrong with it, the game plays the stored
// answers alone and never shows the disk error screen (the fixture throws at
// any key wait).
TEST_F(Loading, WithoutAGoodOtrasTheStoredAnswersPlayAlone) {
    struct Case {
        const char* what;
        std::function<void(FakeFiles&)> setUp;
        std::set<int> withForms;  // records that keep their forms
    };
    const Case cases[] = {
        {"no OTRAS", [](FakeFiles& f) { f.removeFile("A:OTRAS"); }, {}},
        {"OTRAS will not open", [](FakeFiles& f) { f.failOpen("A:OTRAS"); }, {}},
        {"OTRAS cannot be read", [](FakeFiles& f) { f.failReadOthers("A:OTRAS"); }, {}},
        {"OTRAS holds something else",
         [](FakeFiles& f) { f.setFile("A:OTRAS", "\x01\x02\xFF"); },
         {}},
        {"two bad lines among good ones",
         [](FakeFiles& f) {
             f.setFile("A:OTRAS", "1|OTRA 1\r\n2|otra 2\r\n3|OTRA 3|\r\n4|OTRA 4\r\n");
         },
         {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFiles bank;
        bank.setNumberedBank(20);
        bank.setFile("A:OTRAS", othersFor(20));
        c.setUp(bank);
        TestGame game(&bank);
        game.console.onPoll = [](TestConsole& console) {
            throw std::runtime_error("key wait during loading:\n" + console.dump());
        };
        game.game.state.questionsPerPlayer = 20;
        loadQuestions(game.game);
        for (int k = 1; k <= 20; ++k) {
            const int record = FakeFiles::recordOf(game.game.state.questionPool[k]);
            EXPECT_EQ(game.game.state.otherPool[k],
                      c.withForms.count(record) ? formsOf(record) : std::vector<std::string>{})
                << "record " << record;
        }
        EXPECT_EQ(bank.openNow("A:OTRAS"), 0);
    }
}

// OTRAS is read with the count, for every game: forms added or taken away
// between games count from the next game on, reshuffle or not.
TEST_F(Loading, OtrasIsReadWithTheCountForEveryGame) {
    files.setNumberedBank(45);
    files.setFile("A:OTRAS", "1|ONE\r\n");
    play(1, 15);
    const GameState& s = t.game.state;
    for (int k = 1; k <= 15; ++k) {
        const int record = FakeFiles::recordOf(s.questionPool[k]);
        EXPECT_EQ(s.otherPool[k],
                  record == 1 ? std::vector<std::string>{"ONE"} : std::vector<std::string>{});
    }
    files.setFile("A:OTRAS", othersFor(45));  // a new file: the next game takes it
    EXPECT_FALSE(play(1, 15).reshuffled);
    for (int k = 1; k <= 15; ++k) {
        EXPECT_EQ(s.otherPool[k], formsOf(FakeFiles::recordOf(s.questionPool[k]))) << "entry " << k;
    }
    EXPECT_EQ(files.opens("A:OTRAS"), 2);
    EXPECT_EQ(files.othersReads("A:OTRAS"), 2);
    EXPECT_EQ(files.opens("A:NUMMAX"), 2);
    // Gone before the next game: no forms linger from the last file.
    files.removeFile("A:OTRAS");
    EXPECT_FALSE(play(1, 15).reshuffled);
    for (int k = 1; k <= 15; ++k) {
        EXPECT_TRUE(s.otherPool[k].empty()) << "entry " << k;
    }
    EXPECT_EQ(files.openNow("A:OTRAS"), 0);
}

TEST_F(Loading, BlankAnswerFieldBecomesOneBlank) {
    std::vector<testing::FakeQuestion> questions(15, {'1', "DIBUJE UN CIRCULO?", ""});
    files.setBank(questions);
    play(1, 15);
    EXPECT_EQ(t.game.state.answerPool[1], " ");
    EXPECT_EQ(questionFlag(t.game.state.questionPool[1]), 1);
}

}  // namespace
}  // namespace qr
