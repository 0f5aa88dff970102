#include "setup/setup.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "scripted_player.h"
#include "support/case_names.h"
#include "support/game_fixture.h"

namespace qr {
namespace {

using testing::ScriptedPlayer;
using testing::TestGame;
using Script = std::vector<std::string>;

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Count, then each name, each confirmed.
Script participants(const std::vector<std::string>& names) {
    Script script{std::to_string(names.size()) + "\r", "s"};
    for (const auto& name : names) {
        script.push_back(name + "\r");
        script.push_back("s");
    }
    return script;
}

// Time limit and question count, each confirmed, and a yes at the summary.
Script timeAndQuestions(int time, int questions) {
    return {std::to_string(time) + "\r", "s", std::to_string(questions) + "\r", "s", "s"};
}

// As a previous game would have left them: code page 437, padded to ten.
void keepParticipants(TestGame& t, const std::vector<std::string>& names) {
    t.game.state.playerCount = static_cast<int>(names.size());
    for (int k = 1; k <= t.game.state.playerCount; ++k) {
        std::string name = cp437(names[static_cast<std::size_t>(k - 1)]);
        name.resize(10, ' ');
        t.game.state.players[k].name = name;
    }
}

// A piece of a screen row: UTF-8 text and its foreground as foregrounds() shows it.
struct Piece {
    std::string text;
    char colour;
};
constexpr char kGreenC = '2', kCyanC = '3', kRedC = '4', kMagentaC = '5', kBrightGreenC = 'A',
               kBrightRedC = 'C', kYellowC = 'E';

// A row inside the standard frame (bars at columns 6 and 73) holding the
// pieces from `column` and nothing else.
void expectRow(const TestConsole& screen, int row, int column, const std::vector<Piece>& pieces) {
    std::string cells(kScreenColumns, ' ');
    cells[5] = cells[72] = cp437("║")[0];
    std::string colours;
    std::size_t at = static_cast<std::size_t>(column - 1);
    for (const auto& piece : pieces) {
        const std::string bytes = cp437(piece.text);
        cells.replace(at, bytes.size(), bytes);
        colours.append(bytes.size(), piece.colour);
        at += bytes.size();
    }
    EXPECT_EQ(screen.row(row), cp437ToUtf8(cells)) << "row " << row;
    EXPECT_EQ(screen.foregrounds(row).substr(static_cast<std::size_t>(column - 1), colours.size()),
              colours)
        << "colours of row " << row;
}

void expectEmptyRow(const TestConsole& screen, int row) {
    expectRow(screen, row, 7, {});
}

// The input box's middle row with `typed` at `column`.
std::string boxRow(int column, const std::string& typed) {
    std::string inside = std::string(static_cast<std::size_t>(column - 32), ' ') + typed;
    inside.resize(16, ' ');
    return "│" + inside + "│";
}

std::string boxField(const TestConsole& screen) {
    return screen.text(22, 31, 18);
}

const Piece kConfirm{"SI ES CORRECTO PULSE S, SI NO, N", kYellowC};
const Piece kHint{"PARA CORREGIR USE LA TECLA <-", kBrightRedC};

TEST(PlayerCount, RefusedEntriesStayInTheBoxAndANoAsksAgain) {
    TestGame t;
    ScriptedPlayer player(t.console, {"5\r", "0\r", "x\r", "\r", "3\r", "n", "2\r", "s", "ana\r",
                                      "s", "luis\r", "s"});
    enterParticipants(t.game);
    ASSERT_EQ(player.typed(), 12u);

    const TestConsole& first = player.before(0);
    expectRow(first, 7, 9, {{"PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.", kGreenC}});
    expectRow(first, 9, 9, {{"TIPEE EL NUMERO DE JUGADORES O EQUIPOS (1 A 4)", kGreenC}});
    expectRow(first, 11, 9, {{"LUEGO PULSE RETURN", kGreenC}});
    expectRow(first, 13, 9, {kHint});
    expectEmptyRow(first, 15);
    EXPECT_EQ(boxField(first), boxRow(39, ""));

    // Each refused entry is still in the box when the next one is typed.
    const std::pair<std::size_t, const char*> refused[] = {{1, "5"}, {2, "0"}, {3, "X"}, {4, "X"}};
    for (const auto& [entry, shown] : refused) {
        EXPECT_EQ(boxField(player.before(entry)), boxRow(39, shown)) << "before entry " << entry;
    }

    const TestConsole& asked = player.before(5);
    expectRow(asked, 15, 9, {{"NUMERO DE JUGADORES : ", kYellowC}, {" 3 ", kBrightGreenC}});
    expectRow(asked, 17, 9, {kConfirm});
    EXPECT_EQ(asked.foregrounds(22).substr(38, 1), "E") << "typed in yellow";

    const TestConsole& again = player.before(6);
    expectEmptyRow(again, 15);
    expectEmptyRow(again, 17);
    EXPECT_EQ(boxField(again), boxRow(39, ""));
    for (int row : {7, 9, 11, 13}) {
        EXPECT_EQ(again.row(row), first.row(row)) << "row " << row << " kept";
    }
    expectRow(player.before(7), 15, 9,
              {{"NUMERO DE JUGADORES : ", kYellowC}, {" 2 ", kBrightGreenC}});

    EXPECT_EQ(t.game.state.playerCount, 2);
}

TEST(PlayerNames, PaddedToTenAndANoAsksTheSamePlayerAgain) {
    TestGame t;
    ScriptedPlayer player(t.console, {"2\r", "s", "ana\r", "s", "[ose\r", "n", "luis\r", "s"});
    enterParticipants(t.game);
    ASSERT_EQ(player.typed(), 8u);

    const TestConsole& first = player.before(3);
    expectRow(first, 9, 9,
              {{"POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR", kYellowC},
               {" 1 ", kBrightGreenC},
               {"(HASTA 10 LETRAS)", kYellowC}});
    expectRow(first, 11, 9, {{"LUEGO PULSE RETURN", kYellowC}});
    expectRow(first, 13, 9, {kHint});
    expectRow(first, 15, 9,
              {{"NOMBRE DEL JUGADOR", kMagentaC}, {" 1 : ANA        ", kBrightGreenC}});
    expectRow(first, 17, 9, {kConfirm});
    EXPECT_EQ(boxField(first), boxRow(35, "ANA"));

    const TestConsole& second = player.before(5);
    expectRow(second, 9, 9,
              {{"POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR", kYellowC},
               {" 2 ", kBrightGreenC},
               {"(HASTA 10 LETRAS)", kYellowC}});
    expectRow(second, 15, 9,
              {{"NOMBRE DEL JUGADOR", kMagentaC}, {" 2 : ÑOSE       ", kBrightGreenC}});

    const TestConsole& again = player.before(6);
    EXPECT_EQ(again.row(9), second.row(9)) << "still player 2";
    expectEmptyRow(again, 15);
    expectEmptyRow(again, 17);
    EXPECT_EQ(boxField(again), boxRow(35, ""));

    EXPECT_EQ(t.game.state.players[1].name, "ANA       ");
    EXPECT_EQ(t.game.state.players[2].name, "LUIS      ");
}

TEST(PlayerNames, EnterOnAnEmptyNameIsNotTaken) {
    // Enter alone, and after a blank, which cannot start a name.
    for (const std::string empty : {"\r", " \r"}) {
        SCOPED_TRACE("typed " + ::testing::PrintToString(empty));
        TestGame t;
        ScriptedPlayer player(t.console, {"1\r", "s", empty, "eva\r", "s"});
        enterParticipants(t.game);
        ASSERT_EQ(player.typed(), 5u);

        // Still the name entry: nothing to confirm, the cursor in the empty box.
        const TestConsole& still = player.before(3);
        expectEmptyRow(still, 15);
        expectEmptyRow(still, 17);
        EXPECT_EQ(boxField(still), boxRow(35, ""));
        EXPECT_TRUE(still.cursorVisible());
        EXPECT_EQ(still.cursorRow(), 22);
        EXPECT_EQ(still.cursorColumn(), 35);

        expectRow(player.before(4), 15, 9,
                  {{"NOMBRE DEL JUGADOR", kMagentaC}, {" 1 : EVA        ", kBrightGreenC}});
        EXPECT_EQ(t.game.state.players[1].name, "EVA       ");
    }
}

TEST(TimeLimit, RefusedEntriesStayAndANoRedrawsThePrompt) {
    TestGame t;
    keepParticipants(t, {"ANA"});
    setWorkLine(t.game, "LEFT OVER BY THE TITLE SCREEN");
    ScriptedPlayer player(t.console, Script{"30\r", "2\r", "2x\r", "40\r", "n", "20\r"} +
                                         Script{"s", "15\r", "s", "s"});
    EXPECT_TRUE(enterTimeAndQuestions(t.game));
    ASSERT_EQ(player.typed(), 10u);

    const TestConsole& first = player.before(0);
    expectRow(first, 7, 9, {{"EL TIEMPO MAXIMO PARA RESPONDER PUEDE SER DE 20,40 O 60", kGreenC}});
    expectRow(first, 9, 9, {{"ESCRIBA EL TIEMPO ELEGIDO", kCyanC}});
    expectRow(first, 11, 9, {{"LUEGO PULSE RETURN", kCyanC}});
    expectRow(first, 13, 9, {kHint});

    // "2" typed over the refused "30" leaves its "0" showing.
    const std::pair<std::size_t, const char*> refused[] = {{1, "30"}, {2, "20"}, {3, "2X"}};
    for (const auto& [entry, shown] : refused) {
        EXPECT_EQ(boxField(player.before(entry)), boxRow(39, shown)) << "before entry " << entry;
    }

    const TestConsole& asked = player.before(4);
    expectRow(asked, 15, 9,
              {{"EL TIEMPO ELEGIDO ES DE", kMagentaC},
               {" :  40 ", kBrightGreenC},
               {"SEGUNDOS", kMagentaC}});
    expectRow(asked, 17, 9, {kConfirm});

    const TestConsole& again = player.before(5);
    expectRow(again, 9, 9, {{"ESCRIBA EL TIEMPO ELEGIDO", kCyanC}});
    expectEmptyRow(again, 15);
    expectEmptyRow(again, 17);
    EXPECT_EQ(boxField(again), boxRow(39, ""));

    expectRow(player.before(6), 15, 9,
              {{"EL TIEMPO ELEGIDO ES DE", kMagentaC},
               {" :  20 ", kBrightGreenC},
               {"SEGUNDOS", kMagentaC}});
    EXPECT_EQ(t.game.state.timeLimit, 20);
}

TEST(QuestionCount, RefusedEntriesStayAndANoKeepsTheTimeLimit) {
    TestGame t;
    keepParticipants(t, {"ANA"});
    ScriptedPlayer player(t.console, {"20\r", "s", "30\r", "1\r", "15\r", "n", "25\r", "s", "s"});
    EXPECT_TRUE(enterTimeAndQuestions(t.game));
    ASSERT_EQ(player.typed(), 9u);

    const TestConsole& first = player.before(2);
    expectRow(first, 7, 8,
              {{"EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O 25", kGreenC}});
    expectRow(first, 9, 8, {{"ESCRIBA EL NUMERO DE PREGUNTAS ELEGIDO", kCyanC}});
    expectRow(first, 11, 8, {{"LUEGO PULSE RETURN", kCyanC}});
    expectRow(first, 13, 8, {kHint});
    EXPECT_EQ(boxField(player.before(3)), boxRow(39, "30"));
    EXPECT_EQ(boxField(player.before(4)), boxRow(39, "10"));

    const TestConsole& again = player.before(6);
    EXPECT_EQ(again.row(9), first.row(9));
    for (int row : {15, 17, 19}) {
        expectEmptyRow(again, row);
    }
    EXPECT_EQ(boxField(again), boxRow(39, ""));

    EXPECT_EQ(t.game.state.timeLimit, 20);
    EXPECT_EQ(t.game.state.questionsPerPlayer, 25);
}

struct EstimateCase {
    int players, time, questions;
    const char* minutes;  // as the row shows it
};

class Estimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(Estimate, RowUnderTheQuestionCount) {
    const EstimateCase& c = GetParam();
    TestGame t;
    keepParticipants(t, std::vector<std::string>(static_cast<std::size_t>(c.players), "EVA"));
    ScriptedPlayer player(t.console, timeAndQuestions(c.time, c.questions));
    enterTimeAndQuestions(t.game);
    ASSERT_EQ(player.typed(), 5u);

    const TestConsole& asked = player.before(3);
    expectRow(asked, 15, 8,
              {{"EL NUMERO DE PREGUNTAS ES", kMagentaC},
               {":   " + std::to_string(c.questions) + "  ", kBrightGreenC}});
    expectRow(asked, 17, 8, {kConfirm});
    expectRow(asked, 19, 8,
              {{"TIEMPO APROX. DE JUEGO: ", kYellowC},
               {std::string(c.minutes) + "  MIN.", kBrightGreenC}});
}

INSTANTIATE_TEST_SUITE_P(Table, Estimate,
                         ::testing::Values(EstimateCase{1, 20, 15, " 8"},   // 8.75 dropped to 8
                                           EstimateCase{4, 20, 15, " 35"},  // exactly 35
                                           EstimateCase{2, 40, 25, " 45"},  // 45.8
                                           EstimateCase{4, 60, 25, " 125"}),
                         [](const ::testing::TestParamInfo<EstimateCase>& info) {
                             const EstimateCase& c = info.param;
                             return std::to_string(c.players) + "_players_" +
                                    std::to_string(c.time) + "_s_" + std::to_string(c.questions) +
                                    "_questions";
                         });

struct SummaryCase {
    std::vector<std::string> names;
    int time, questions;
    std::map<int, std::vector<Piece>> rows;  // from column 20; every other row empty
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, RowsByPlayerCount) {
    const SummaryCase& c = GetParam();
    TestGame t;
    keepParticipants(t, c.names);
    ScriptedPlayer player(t.console, timeAndQuestions(c.time, c.questions));
    EXPECT_TRUE(enterTimeAndQuestions(t.game));
    ASSERT_EQ(player.typed(), 5u);

    const TestConsole& summary = player.before(4);
    for (int row = 6; row <= 22; ++row) {
        if (row == 21) {
            expectRow(summary, 21, 24, {kConfirm});  // 32 characters centred
        } else if (auto found = c.rows.find(row); found != c.rows.end()) {
            expectRow(summary, row, 20, found->second);
        } else {
            expectEmptyRow(summary, row);
        }
    }
}

std::vector<Piece> nameRow(int k, const std::string& paddedName) {
    return {{"NOMBRE DEL JUGADOR", kRedC},
            {" " + std::to_string(k) + " : " + paddedName, kYellowC}};
}

INSTANTIATE_TEST_SUITE_P(
    Table, Summary,
    ::testing::Values(
        SummaryCase{
            {"ANA"},
            20,
            15,
            {{7, nameRow(1, "ANA       ")},
             {10, {{"TIEMPO MAXIMO POR JUGADOR : ", kMagentaC}, {" 20  SEG.", kYellowC}}},
             {12, {{"CADA JUGADOR RESPONDERA ", kMagentaC}, {" 15  PREGUNTAS", kYellowC}}}}},
        SummaryCase{
            {"ANA", "LUIS", "ÑANDU", "ABCDEFGHIJ"},
            60,
            25,
            {{7, nameRow(1, "ANA       ")},
             {9, nameRow(2, "LUIS      ")},
             {11, nameRow(3, "ÑANDU     ")},
             {13, nameRow(4, "ABCDEFGHIJ")},
             {16, {{"TIEMPO MAXIMO POR JUGADOR : ", kMagentaC}, {" 60  SEG.", kYellowC}}},
             {18, {{"CADA JUGADOR RESPONDERA ", kMagentaC}, {" 25  PREGUNTAS", kYellowC}}}}}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) {
        return std::to_string(info.param.names.size()) + "_players";
    });

TEST(Summary, NoHandsBackToTheParticipants) {
    TestGame t;
    keepParticipants(t, {"ANA"});
    ScriptedPlayer player(t.console, {"20\r", "s", "15\r", "s", "n"});
    EXPECT_FALSE(enterTimeAndQuestions(t.game));
}

TEST(RunSetup, NewParticipantsStartAtTheCount) {
    TestGame t;
    ScriptedPlayer player(t.console, participants({"ana"}) + timeAndQuestions(40, 20));
    runSetup(t.game);
    ASSERT_EQ(player.typed(), 9u);
    expectRow(player.before(0), 9, 9,
              {{"TIPEE EL NUMERO DE JUGADORES O EQUIPOS (1 A 4)", kGreenC}});
    EXPECT_EQ(t.game.state.playerCount, 1);
    EXPECT_EQ(t.game.state.players[1].name, "ANA       ");
    EXPECT_EQ(t.game.state.timeLimit, 40);
    EXPECT_EQ(t.game.state.questionsPerPlayer, 20);
}

TEST(RunSetup, KeptParticipantsSkipToTheTimeButANoAtTheSummaryAsksThemAgain) {
    TestGame t;
    keepParticipants(t, {"ANA", "LUIS"});
    t.game.state.sameParticipants = 1;
    const Script refusedSummary{"40\r", "s", "20\r", "s", "n"};
    ScriptedPlayer player(t.console,
                          refusedSummary + participants({"eva"}) + timeAndQuestions(60, 25));
    runSetup(t.game);
    ASSERT_EQ(player.typed(), 14u);

    expectRow(player.before(0), 9, 9, {{"ESCRIBA EL TIEMPO ELEGIDO", kCyanC}});
    expectRow(player.before(4), 9, 20, nameRow(2, "LUIS      "));
    expectRow(player.before(5), 9, 9,
              {{"TIPEE EL NUMERO DE JUGADORES O EQUIPOS (1 A 4)", kGreenC}});
    EXPECT_EQ(t.game.state.playerCount, 1);
    EXPECT_EQ(t.game.state.players[1].name, "EVA       ");
    EXPECT_EQ(t.game.state.timeLimit, 60);
    EXPECT_EQ(t.game.state.questionsPerPlayer, 25);
}

}  // namespace
}  // namespace qr
