// Whole games on the test console, from the title to the farewell, played by
// a robot that reads the screen and types as a player would.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/main_loop.h"
#include "screen/console.h"
#include "sound/cues.h"
#include "support/fake_files.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::FakeFiles;
using testing::FakeQuestion;
using testing::TestGame;

enum class Screen {
    kOther,
    kTitle,
    kPlayerCount,
    kName,
    kTimeLimit,
    kQuestionCount,
    kConfirm,
    kTurnPrompt,
    kAnswer,
    kResults,
    kMenu,
    kFarewellQuestion,
    kThanks,
};

enum class Kind { kRight, kClose, kWrong };

// What the robot types to a question, and how the game should judge it.
struct Plan {
    std::string keys;  // "\r" alone answers empty; no keys at all lets the time run out
    Kind kind;
};

struct Question {
    std::string stored;  // as the bank file holds it, "@" for "Ñ"
    std::string answer;
    std::string shown;  // the question as row 13 shows it (UTF-8)
    Plan plan;
};

// Our bank: seven answered right, three nearly, five wrong in every way.
const std::vector<Question>& bank() {
    static const std::vector<Question> questions = {
        {"CAPITAL DE FRANCIA?", "PARIS", "", {"paris\r", Kind::kRight}},
        {"CAPITAL DE ESPA@A?", "MADRID", "CAPITAL DE ESPAÑA?", {"madrit\r", Kind::kClose}},
        {"PAIS CUYA CAPITAL ES LIMA?", "PERU", "", {"chile\r", Kind::kWrong}},
        {"rio mas largo de america del sur?",
         "amazonas",
         "RIO MAS LARGO DE AMERICA DEL SUR?",
         {"AMAZONAS\r", Kind::kRight}},
        {"PLANETA MAS CERCANO AL SOL?", "MERCURIO", "", {"mercuri\r", Kind::kClose}},
        {"AUTOR DE DON QUIJOTE?", "CERVANTES", "", {"servantes\r", Kind::kClose}},
        {"PAIS DEL TANGO Y DEL MATE?", "ARGENTINA", "", {"argentina\r", Kind::kRight}},
        {"PAIS DE LA PAELLA?", "espa@a", "", {"espa[a\r", Kind::kRight}},
        {"METAL DE SIMBOLO AU?", "ORO", "", {"oro\r", Kind::kRight}},
        {"COLOR DEL CIELO DESPEJADO?", "AZUL", "", {"\r", Kind::kWrong}},
        {"OCEANO ENTRE AMERICA Y EUROPA?", "ATLANTICO", "", {"", Kind::kWrong}},
        {"ANIMAL LLAMADO REY DE LA SELVA?", "LEON", "", {"leones\r", Kind::kWrong}},
        {"MONTA@A MAS ALTA DEL MUNDO?",
         "EVEREST",
         "MONTAÑA MAS ALTA DEL MUNDO?",
         {"everest\r", Kind::kRight}},
        {"A@O DE LA LLEGADA A LA LUNA?",
         "1969",
         "AÑO DE LA LLEGADA A LA LUNA?",
         {"1996\r", Kind::kWrong}},
        {"MAYOR DESIERTO CALIDO DEL MUNDO?", "SAHARA", "", {"sahara\r", Kind::kRight}},
    };
    return questions;
}

std::string rightTrimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool holds(const std::string& row, const char* piece) {
    return row.find(piece) != std::string::npos;
}

// One question as the robot met it.
struct Turn {
    std::string question;
    int value;
    Kind kind;
};

// Reads the screen at every poll and, once a screen it knows has stood still
// for a while with nothing typed ahead, types the next answer for it. The
// wait also lets every flush that precedes a prompt go by.
class Robot {
  public:
    static constexpr int kSteadyPolls = 20;
    static constexpr double kGiveUpAfter = 3600.0;

    explicit Robot(TestConsole& console) : start_(console.clock()) {
        console.onPoll = [this](TestConsole& c) { poll(c); };
        for (const Question& q : bank()) {
            plans_[q.shown.empty() ? q.stored : q.shown] = q.plan;
        }
    }
    Robot(const Robot&) = delete;
    Robot& operator=(const Robot&) = delete;

    std::deque<std::string> titleKeys{" "};
    std::deque<std::string> counts{"1"};
    std::deque<std::string> names{"ana"};
    std::deque<std::string> menuKeys;
    std::deque<std::string> farewellKeys{"s"};

    // Each screen acted on, in order, with the virtual time.
    std::vector<Screen> seen;
    std::vector<double> seenAt;
    // Every question put, per game.
    std::vector<std::vector<Turn>> games;
    // Rows 1 to 24 of each results table, as the robot was asked to go on.
    std::vector<std::vector<std::string>> tables;

  private:
    void poll(TestConsole& c) {
        if (c.clock() - start_ > kGiveUpAfter) {
            throw std::runtime_error("the game never ended:\n" + c.dump());
        }
        if (c.pendingKeys() > 0) {
            steady_ = 0;
            return;
        }
        // Reading the screen is the costly part: only when something changed.
        if (c.changeCount() != changes_) {
            changes_ = c.changeCount();
            screen_ = recognise(c);
        }
        const Screen screen = screen_;
        if (screen != last_) {
            last_ = screen;
            steady_ = 0;
            dormant_ = false;
            return;
        }
        if (dormant_ || screen == Screen::kOther || ++steady_ < kSteadyPolls) {
            return;
        }
        steady_ = 0;
        seen.push_back(screen);
        seenAt.push_back(c.clock());
        const std::string keys = keysFor(c, screen);
        if (keys.empty()) {
            dormant_ = true;  // nothing more to type on this screen
        } else if (keys[0] == '\0') {
            c.typeNow(keys);
        } else {
            c.typeTextNow(keys);
        }
    }

    static Screen recognise(const TestConsole& c) {
        // Only the line editor shows the cursor.
        if (c.cursorVisible()) {
            if (c.cursorRow() == 21 && c.text(20, 28, 1) == "┌")
                return Screen::kAnswer;
            if (c.cursorRow() != 22)
                return Screen::kOther;
            const std::string row9 = c.row(9);
            if (holds(row9, "TIPEE EL NUMERO"))
                return Screen::kPlayerCount;
            if (holds(row9, "ESCRIBA EL NOMBRE"))
                return Screen::kName;
            if (holds(row9, "ESCRIBA EL TIEMPO ELEGIDO"))
                return Screen::kTimeLimit;
            if (holds(row9, "ESCRIBA EL NUMERO DE PREGUNTAS"))
                return Screen::kQuestionCount;
            return Screen::kOther;
        }
        if (holds(c.row(24), "PARA CONTINUAR PULSE UNA TECLA"))
            return Screen::kResults;
        const std::string row19 = c.row(19);
        if (holds(row19, "F7 - TERMINAR"))
            return Screen::kMenu;
        if (holds(row19, "GRACIAS, POR HABER"))
            return Screen::kThanks;
        if (holds(row19, "SE DIVIRTIERON?") && c.text(22, 31, 1) == "│") {
            return Screen::kFarewellQuestion;
        }
        if (holds(c.row(6), "PARA EMPEZAR"))
            return Screen::kTitle;
        if (holds(c.row(23), "CUANDO ESTE LISTO PULSE  UNA TECLA"))
            return Screen::kTurnPrompt;
        if (holds(c.row(17), "SI ES CORRECTO PULSE S, SI NO, N") ||
            holds(c.row(21), "SI ES CORRECTO PULSE S, SI NO, N")) {
            return Screen::kConfirm;
        }
        return Screen::kOther;
    }

    static std::string next(std::deque<std::string>& keys, const TestConsole& c, const char* what) {
        if (keys.empty()) {
            throw std::runtime_error(std::string("no more keys for ") + what + ":\n" + c.dump());
        }
        std::string key = keys.front();
        keys.pop_front();
        return key;
    }

    std::string keysFor(const TestConsole& c, Screen screen) {
        switch (screen) {
            case Screen::kTitle:
                newGame_ = true;
                return next(titleKeys, c, "the title");
            case Screen::kPlayerCount:
                return next(counts, c, "the player count") + "\r";
            case Screen::kName:
                return next(names, c, "a name") + "\r";
            case Screen::kTimeLimit:
                return "20\r";
            case Screen::kQuestionCount:
                return "15\r";
            case Screen::kConfirm:
                return "s";
            case Screen::kTurnPrompt:
                return "x";
            case Screen::kAnswer: {
                const std::string question = rightTrimmed(c.text(13, 9, 64));
                const auto plan = plans_.find(question);
                if (plan == plans_.end()) {
                    throw std::runtime_error("a question not in the bank:\n" + c.dump());
                }
                const std::string line = c.text(7, 29, 23);  // "ANA       , POR 60 PTS."
                const int value = std::stoi(line.substr(line.find("POR") + 3));
                if (newGame_) {
                    games.emplace_back();
                    newGame_ = false;
                }
                games.back().push_back({question, value, plan->second.kind});
                return plan->second.keys;
            }
            case Screen::kResults: {
                tables.emplace_back();
                for (int r = 1; r <= 24; ++r) tables.back().push_back(c.row(r));
                return "x";
            }
            case Screen::kMenu:
                newGame_ = true;
                return next(menuKeys, c, "the end menu");
            case Screen::kFarewellQuestion:
                return next(farewellKeys, c, "the farewell");
            case Screen::kThanks:
                return extendedKey(kScanF9);
            case Screen::kOther:
                break;
        }
        return {};
    }

    double start_;
    std::map<std::string, Plan> plans_;
    Screen last_ = Screen::kOther;
    int steady_ = 0;
    bool dormant_ = false;
    bool newGame_ = false;  // the next question put starts a game
    std::uint64_t changes_ = ~std::uint64_t{0};
    Screen screen_ = Screen::kOther;
};

struct Expected {
    int score = 0;
    int possible = 0;
};

Expected expectedFrom(const std::vector<Turn>& turns) {
    Expected e;
    for (const Turn& turn : turns) {
        e.possible += turn.value;
        if (turn.kind == Kind::kRight)
            e.score += turn.value;
        if (turn.kind == Kind::kClose)
            e.score += turn.value / 2;
    }
    return e;
}

std::string pointsField(int points) {
    const std::string digits = std::to_string(points);
    return std::string(6 - digits.size(), ' ') + digits;
}

// The table of a one-player game: the box's two lines, as the robot saw them.
void expectTable(const std::vector<std::string>& table, const std::string& name,
                 const Expected& e) {
    const int percent = (200 * e.score + e.possible) / (2 * e.possible);
    const int blocks = percent / 5;
    std::string bar;
    for (int i = 0; i < 20; ++i) bar += i < blocks ? "█" : "▒";
    const std::string percentText = std::to_string(percent);
    const std::string first = "║ " + name + std::string(10 - name.size(), ' ') + ":" +
                              pointsField(e.score) + " Pts.       " + bar + "║";
    const std::string second =
        "║ POSIBLES  :" + pointsField(e.possible) +
        " Pts.         EFECTIVIDAD :" + std::string(3 - percentText.size(), ' ') + percentText +
        " %║";
    EXPECT_EQ(table.at(12), std::string(13, ' ') + first + std::string(15, ' '));
    EXPECT_EQ(table.at(14), std::string(13, ' ') + second + std::string(15, ' '));
}

FakeFiles ourBank() {
    FakeFiles files;
    std::vector<FakeQuestion> questions;
    for (const Question& q : bank()) {
        questions.push_back({'0', q.stored, q.answer});
    }
    files.setBank(questions);
    return files;
}

TEST(WholeGame, OnePlayerFromTheTitleToTheFarewell) {
    FakeFiles files = ourBank();
    TestGame t(&files);
    t.game.catalogue = {};  // the presentation loads it
    Robot robot(t.console);
    // Ignored letters, a key the loop does not act on, the table again, the end.
    robot.menuKeys = {
        "a", "7", "\r", extendedKey(kScanF2), extendedKey(kScanF1), extendedKey(kScanF7)};
    robot.farewellKeys = {"n", "s"};
    runGame(t.game);

    ASSERT_EQ(robot.games.size(), 1u);
    const auto& turns = robot.games[0];
    ASSERT_EQ(turns.size(), 15u);
    std::map<std::string, int> asked;
    for (const Turn& turn : turns) ++asked[turn.question];
    EXPECT_EQ(asked.size(), 15u) << "every question of the bank once";

    const Expected e = expectedFrom(turns);
    const Player& ana = t.game.state.players[1];
    EXPECT_EQ(ana.name, "ANA       ");
    EXPECT_EQ(ana.score, e.score);
    EXPECT_EQ(ana.possiblePoints, e.possible);
    EXPECT_GE(e.possible, 670);
    EXPECT_LE(e.possible, 740);

    // The table, then the same table again after F1.
    ASSERT_EQ(robot.tables.size(), 2u);
    expectTable(robot.tables[0], "ANA", e);
    EXPECT_EQ(robot.tables[1], robot.tables[0]);

    // The menu came back after the key it does not act on and after the table.
    std::vector<Screen> afterPlay;
    for (std::size_t i = 0; i < robot.seen.size(); ++i) {
        if (robot.seen[i] == Screen::kResults || robot.seen[i] == Screen::kMenu ||
            robot.seen[i] == Screen::kFarewellQuestion || robot.seen[i] == Screen::kThanks) {
            afterPlay.push_back(robot.seen[i]);
        }
    }
    const std::vector<Screen> expected = {Screen::kResults,
                                          Screen::kMenu,
                                          Screen::kMenu,
                                          Screen::kMenu,
                                          Screen::kMenu,
                                          Screen::kMenu,
                                          Screen::kResults,
                                          Screen::kMenu,
                                          Screen::kFarewellQuestion,
                                          Screen::kFarewellQuestion,
                                          Screen::kThanks};
    EXPECT_EQ(afterPlay, expected);
    EXPECT_EQ(t.sound.countBeeps(), 10u);

    // The closing tune between the last answer and the table.
    EXPECT_EQ(t.sound.count(kOpeningTune), 1u);
    EXPECT_EQ(t.sound.count(kEndOfGameTuneFirst), 1u);
    EXPECT_EQ(t.sound.count(kEndOfGameTuneSecond), 1u);
    double tuneAt = 0, lastAnswerAt = 0, tableAt = 0;
    for (const auto& call : t.sound.calls) {
        if (call.kind == SoundCall::kMusic && call.macro == kEndOfGameTuneFirst)
            tuneAt = call.time;
    }
    for (std::size_t i = 0; i < robot.seen.size(); ++i) {
        if (robot.seen[i] == Screen::kAnswer)
            lastAnswerAt = robot.seenAt[i];
        if (robot.seen[i] == Screen::kResults && tableAt == 0)
            tableAt = robot.seenAt[i];
    }
    EXPECT_GT(tuneAt, lastAnswerAt);
    EXPECT_LT(tuneAt, tableAt);

    // Left cleared in light grey on black.
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(t.console.row(r), std::string(80, ' ')) << "row " << r;
    }
    EXPECT_EQ(t.console.foreground(), kLightGrey);
    EXPECT_EQ(t.console.background(), kBlack);
    EXPECT_EQ(t.console.pendingKeys(), 0u);
}

TEST(WholeGame, SameParticipantsSkipTheirQuestionsAndOthersAreAskedAgain) {
    FakeFiles files = ourBank();
    TestGame t(&files);
    Robot robot(t.console);
    // A function key starts the first game, which still asks for participants.
    robot.titleKeys = {extendedKey(kScanF3)};
    robot.counts = {"1", "1"};
    robot.names = {"ana", "beto"};
    robot.menuKeys = {extendedKey(kScanF3), extendedKey(kScanF5), extendedKey(kScanF7)};
    runGame(t.game);

    // The setup screens of the three games: each game's begin after the
    // title or the end menu.
    std::vector<std::vector<Screen>> setups;
    bool newGame = false;
    for (const Screen s : robot.seen) {
        if (s == Screen::kTitle || s == Screen::kMenu)
            newGame = true;
        if (s != Screen::kPlayerCount && s != Screen::kName && s != Screen::kTimeLimit &&
            s != Screen::kQuestionCount) {
            continue;
        }
        if (newGame)
            setups.emplace_back();
        newGame = false;
        setups.back().push_back(s);
    }
    const std::vector<Screen> full = {Screen::kPlayerCount, Screen::kName, Screen::kTimeLimit,
                                      Screen::kQuestionCount};
    const std::vector<Screen> kept = {Screen::kTimeLimit, Screen::kQuestionCount};
    ASSERT_EQ(setups.size(), 3u);
    EXPECT_EQ(setups[0], full);
    EXPECT_EQ(setups[1], kept);
    EXPECT_EQ(setups[2], full);

    ASSERT_EQ(robot.games.size(), 3u);
    ASSERT_EQ(robot.tables.size(), 3u);
    expectTable(robot.tables[0], "ANA", expectedFrom(robot.games[0]));
    expectTable(robot.tables[1], "ANA", expectedFrom(robot.games[1]));
    expectTable(robot.tables[2], "BETO", expectedFrom(robot.games[2]));
    EXPECT_EQ(t.game.state.sameParticipants, 0);
    EXPECT_EQ(t.sound.count(kEndOfGameTuneFirst), 3u);
    EXPECT_EQ(t.sound.count(kOpeningTune), 1u);  // the presentation ran once
}

}  // namespace
}  // namespace qr
