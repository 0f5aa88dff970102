// A whole game of the real quizroom on a tmux terminal, in real time, with a
// bank built from the fixture source by the bank tool: every screen from the
// presentation to the farewell read back with its characters and colours.
// Then the blinking of the table that a full score earns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/repeated.h"
#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

const std::string kPrompt = " CUANDO ESTE LISTO PULSE  UNA TECLA";
const std::string kContinue = "PARA CONTINUAR PULSE UNA TECLA";
const std::string kConfirm = "SI ES CORRECTO PULSE S, SI NO, N";

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A player's panel as it reads: number, name in 10, two blanks, the score
// with a blank for its sign.
std::string panel(const std::string& name, int score) {
    std::string padded = name;
    padded.resize(10, ' ');
    return "1:" + padded + "   " + std::to_string(score);
}

// The two text lines of a result box.
std::string firstResultLine(const std::string& name, int score, int effectiveness) {
    std::string padded = name;
    padded.resize(10, ' ');
    const int blocks = effectiveness / 5;
    return padded + ":" + rightAligned(" " + std::to_string(score), 6) + " Pts." +
           std::string(7, ' ') + repeated("█", blocks) + repeated("▒", 20 - blocks);
}

std::string secondResultLine(int possible, int effectiveness) {
    const std::string percent = "   " + std::to_string(effectiveness) + " %";
    return "POSIBLES  :" + rightAligned(" " + std::to_string(possible), 6) + " Pts." +
           std::string(9, ' ') + "EFECTIVIDAD :" + percent.substr(percent.size() - 5);
}

int effectivenessOf(int score, int possible) {
    return static_cast<int>(static_cast<double>(score) / possible * 100 + 0.5);
}

bool isPraise(const std::string& message) {
    return message == "MUY BIEN!" || message == "EXCELENTE!" || message == "BRAVO!";
}

class WholeGameBank : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
        source_ = readBankSource(kFixtures + "/bank15.txt");
        ASSERT_GE(source_.size(), 15u);
        ASSERT_TRUE(buildBank(kFixtures + "/bank15.txt", bank_.path()));
    }

    // The fixture question the screen shows, or null.
    const SourceQuestion* lookUp(const std::string& shown) const {
        for (const SourceQuestion& q : source_) {
            if (shownForm(q.question) == shown)
                return &q;
        }
        return nullptr;
    }

    // After an answer's feedback: the next turn's prompt, or the results.
    static bool turnOver(TmuxSession& tmux) {
        return tmux.text(23, 23, cellCount(kPrompt)) == kPrompt ||
               tmux.text(24, 25, cellCount(kContinue)) == kContinue;
    }

    std::vector<SourceQuestion> source_;
    TempDir bank_;
};

enum class Answer { kExact, kClose, kWrong, kTimeout };

const char* answerName(Answer a) {
    switch (a) {
        case Answer::kExact:
            return "exact";
        case Answer::kClose:
            return "close";
        case Answer::kWrong:
            return "wrong";
        case Answer::kTimeout:
            return "timed out";
    }
    return "";
}

// A long answer of letters only can be answered closely.
bool closeable(const std::string& answer) {
    if (cellCount(answer) < 6)
        return false;
    for (char c : answer) {
        if (!(c >= 'A' && c <= 'Z'))
            return false;
    }
    return true;
}

// The answer with its middle letter replaced by one it does not hold.
std::string oneLetterWrong(const std::string& answer) {
    std::string typed = answer;
    for (char c : std::string("XQWKZJ")) {
        if (answer.find(c) == std::string::npos) {
            typed[answer.size() / 2] = c;
            return typed;
        }
    }
    return typed;
}

// What the fifteen turns have given so far.
struct Tally {
    bool needClose = true, needWrong = true, needTimeout = true;
    int score = 0, possible = 0;
    std::string praise;  // the first right answer's, which every other gets too
    std::set<std::string> asked;
};

// Each step of the game, from the screen it expects to the key that leaves
// it; a failed step ends the test (ASSERT_NO_FATAL_FAILURE).
class WholeGame : public WholeGameBank {
  protected:
    static void companySequence(TmuxSession& tmux) {
        // The company sequence: the name art risen to rows 4 to 8, two lines under it.
        // Checked on the one capture that shows it: the sequence lasts 3 s, less
        // than a capture a row takes on a loaded machine.
        const CapturedScreen company = tmux.captureWhenShown(14, 33, "P R E S E N T A", kTitleWait);
        ASSERT_FALSE(company.empty()) << tmux.dump();
        EXPECT_EQ(capturedText(company, 12, 32, 16), "Sociedad Anonima");
        EXPECT_TRUE(showsColours(tmux, 12, 32, paint("Sociedad Anonima", '3')));
        for (int row = 4; row <= 8; ++row) {
            const std::string art = capturedText(company, row, 21, 38);
            EXPECT_EQ(art.find_first_not_of(" "), art.find("▀")) << "row " << row << tmux.dump();
            EXPECT_EQ(trimRight(capturedText(company, row, 1, 20)) +
                          trimRight(capturedText(company, row, 59, 22)),
                      "")
                << "art within columns 21 to 58, row " << row;
        }
    }

    static void titleScreen(TmuxSession& tmux) {
        // The title: staircases, the yellow box with the name, the prompt, the ticker.
        ASSERT_TRUE(shows(tmux, 6, 34, "PARA EMPEZAR", kTitleWait));
        EXPECT_TRUE(shows(tmux, 5, 33, "PULSE  ESPACIO"));
        EXPECT_TRUE(showsColours(tmux, 5, 33, paint("PULSE  ESPACIO", 'E')));
        EXPECT_TRUE(shows(tmux, 11, 7, "╔" + repeated("═", 64) + "╗"));
        EXPECT_TRUE(shows(tmux, 16, 7, "╚" + repeated("═", 64) + "╝"));
        EXPECT_TRUE(showsColours(tmux, 16, 7, std::string(66, 'E')));
        EXPECT_TRUE(shows(tmux, 3, 1, " ░" + std::string(74, ' ') + "░ "));
        EXPECT_TRUE(shows(tmux, 21, 26, repeated("░", 13) + "  " + repeated("░", 13)));
        EXPECT_TRUE(showsColours(tmux, 21, 26, std::string(13, '2') + "??" + std::string(13, '2')));
        EXPECT_NE(tmux.text(12, 8, 64).find("█"), std::string::npos) << tmux.dump();
        // The ticker's first frame follows the prompt by one step.
        ASSERT_TRUE(eventually(tmux, "the ticker", [&] { return trimRight(tmux.row(23)) != ""; }));
        const std::string ticker = tmux.text(23, 1, 78);
        EXPECT_TRUE(showsColours(tmux, 23, 1, paint(ticker, '3')));
        // The notice moves left, one character a step.
        std::string later;
        ASSERT_TRUE(eventually(tmux, "the ticker moving", [&] {
            later = tmux.text(23, 1, 80);
            return later.substr(0, 78) != ticker;
        }));
        {
            // The later window starts some steps into the first one.
            const std::vector<std::string> first = cellsOf(ticker);
            const std::vector<std::string> second = cellsOf(later);
            ASSERT_EQ(second.size(), 80u);
            bool moved = false;
            for (std::size_t k = 1; k <= 10 && !moved; ++k) {
                moved =
                    std::equal(first.begin() + static_cast<long>(k), first.end(), second.begin());
            }
            EXPECT_TRUE(moved) << "first  " << ticker << "\nlater  " << later;
            EXPECT_EQ(second[78] + second[79], "  ") << "columns 79 and 80 stay blank";
        }
    }

    static void setupOfOnePlayer(TmuxSession& tmux) {
        // Setup, with a refused number, a name answered no and a refused time.
        ASSERT_TRUE(passTitle(tmux));
        EXPECT_TRUE(
            showsColours(tmux, 7, 9, paint("PUEDEN PARTICIPAR HASTA 4 JUGADORES O EQUIPOS.", '2')));
        EXPECT_TRUE(shows(tmux, 9, 9, "TIPEE EL NUMERO DE JUGADORES O EQUIPOS (1 A 4)"));
        EXPECT_TRUE(shows(tmux, 11, 9, "LUEGO PULSE RETURN"));
        EXPECT_TRUE(shows(tmux, 13, 9, "PARA CORREGIR USE LA TECLA <-"));
        EXPECT_TRUE(showsColours(tmux, 13, 9, paint("PARA CORREGIR USE LA TECLA <-", 'C')));
        EXPECT_TRUE(shows(tmux, 21, 31, "┌" + repeated("─", 16) + "┐"));
        EXPECT_TRUE(shows(tmux, 22, 31, "│" + std::string(16, ' ') + "│"));
        EXPECT_TRUE(shows(tmux, 23, 31, "└" + repeated("─", 16) + "┘"));
        EXPECT_TRUE(showsColours(tmux, 23, 31, std::string(18, 'E')));
        ASSERT_TRUE(editingAt(tmux, 22, 39));
        tmux.sendText("5");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(shows(tmux, 22, 39, "5"));
        ASSERT_TRUE(editingAt(tmux, 22, 39)) << "5 players refused, asked again";
        tmux.sendText("1");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(shows(tmux, 15, 9, "NUMERO DE JUGADORES :  1 "));
        EXPECT_TRUE(showsColours(tmux, 15, 9, paint("NUMERO DE JUGADORES : ", 'E') + "?A?"));
        ASSERT_TRUE(shows(tmux, 17, 9, kConfirm));
        ASSERT_TRUE(cursorHidden(tmux));
        tmux.sendText("s");

        ASSERT_TRUE(
            shows(tmux, 9, 9, "POR FAVOR, ESCRIBA EL NOMBRE DEL JUGADOR 1 (HASTA 10 LETRAS)"));
        EXPECT_TRUE(showsColours(tmux, 9, 49, "?A?" + paint("(HASTA 10 LETRAS)", 'E')));
        ASSERT_TRUE(editingAt(tmux, 22, 35));
        tmux.sendText("ana");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(shows(tmux, 15, 9, "NOMBRE DEL JUGADOR 1 : ANA        "));
        EXPECT_TRUE(showsColours(tmux, 15, 9, paint("NOMBRE DEL JUGADOR", '5') + "?A?AA?AAA"));
        ASSERT_TRUE(shows(tmux, 17, 9, kConfirm));
        ASSERT_TRUE(cursorHidden(tmux));
        tmux.sendText("n");
        ASSERT_TRUE(shows(tmux, 15, 9, std::string(60, ' '))) << "the name line wiped after a no";
        ASSERT_TRUE(editingAt(tmux, 22, 35));
        EXPECT_TRUE(shows(tmux, 22, 32, std::string(16, ' ')));
        // A byte that is not UTF-8 (a Latin-1 n with tilde) is dropped alone: the
        // keys after it arrive, Enter too.
        tmux.sendBytes(
            "ev\xF1"
            "a\r");
        ASSERT_TRUE(shows(tmux, 15, 9, "NOMBRE DEL JUGADOR 1 : EVA        "));
        EXPECT_TRUE(shows(tmux, 22, 35, "EVA "));
        ASSERT_TRUE(cursorHidden(tmux));
        tmux.sendText("s");

        ASSERT_TRUE(shows(tmux, 7, 9, "EL TIEMPO MAXIMO PARA RESPONDER PUEDE SER DE 20,40 O 60 "));
        EXPECT_TRUE(shows(tmux, 9, 9, "ESCRIBA EL TIEMPO ELEGIDO" + std::string(10, ' ')));
        EXPECT_TRUE(showsColours(tmux, 9, 9, paint("ESCRIBA EL TIEMPO ELEGIDO", '3')));
        ASSERT_TRUE(editingAt(tmux, 22, 39));
        tmux.sendText("30");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(shows(tmux, 22, 39, "30"));
        ASSERT_TRUE(editingAt(tmux, 22, 39)) << "30 s refused, asked again";
        tmux.sendText("20");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(shows(tmux, 15, 9, "EL TIEMPO ELEGIDO ES DE :  20 SEGUNDOS"));
        EXPECT_TRUE(showsColours(
            tmux, 15, 9,
            paint("EL TIEMPO ELEGIDO ES DE", '5') + "?A??AA?" + paint("SEGUNDOS", '5')));
        ASSERT_TRUE(cursorHidden(tmux));
        tmux.sendText("s");

        ASSERT_TRUE(
            shows(tmux, 7, 8, "EL NUMERO DE PREGUNTAS PARA CADA JUGADOR PUEDE SER DE 15,20 O 25"));
        ASSERT_TRUE(editingAt(tmux, 22, 39));
        tmux.sendText("15");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(shows(tmux, 15, 8, "EL NUMERO DE PREGUNTAS ES:   15  "));
        ASSERT_TRUE(shows(tmux, 19, 8, "TIEMPO APROX. DE JUEGO:  8  MIN."));
        EXPECT_TRUE(showsColours(tmux, 19, 8, paint("TIEMPO APROX. DE JUEGO:", 'E') + "??A??AAAA"));
        ASSERT_TRUE(cursorHidden(tmux));
        tmux.sendText("s");

        ASSERT_TRUE(shows(tmux, 7, 20, "NOMBRE DEL JUGADOR 1 : EVA       "));
        EXPECT_TRUE(shows(tmux, 10, 20, "TIEMPO MAXIMO POR JUGADOR :  20  SEG."));
        EXPECT_TRUE(shows(tmux, 12, 20, "CADA JUGADOR RESPONDERA  15  PREGUNTAS"));
        EXPECT_TRUE(showsColours(
            tmux, 12, 20,
            paint("CADA JUGADOR RESPONDERA ", '5') + "?EE?" + paint(" PREGUNTAS", 'E')));
        ASSERT_TRUE(shows(tmux, 21, 24, kConfirm));
        // Nothing shows when the summary starts listening: repeat until taken.
        ASSERT_TRUE(pressUntil(tmux, "s", [&] { return tmux.text(21, 24, 32) != kConfirm; }));
    }

    // One turn, answered as the tally still needs: every way once, the rest
    // exactly.
    void turn(TmuxSession& tmux, int turn, Tally& tally) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        ASSERT_TRUE(shows(tmux, 23, 23, kPrompt));
        if (turn == 1) {
            EXPECT_EQ(gameScreenDamage(tmux), "") << tmux.dump();
            EXPECT_EQ(trimRight(tmux.text(2, 50, 20)) + trimRight(tmux.text(4, 11, 60)), "")
                << "only player 1's panel" << tmux.dump();
        }
        EXPECT_TRUE(showsColours(tmux, 23, 23, paint(kPrompt, '3')));
        std::string round = "  " + std::to_string(turn) + " ";
        round.resize(5, ' ');
        EXPECT_TRUE(shows(tmux, 10, 21, round));
        EXPECT_TRUE(shows(tmux, 10, 55, "20.0"));
        EXPECT_TRUE(shows(tmux, 2, 11, panel("EVA", tally.score)));
        const auto cells = tmux.captureCells();
        EXPECT_TRUE(cells.size() > 1 && cells[1][10].background == 7 &&
                    cells[1][10].foreground == 0)
            << "panel highlighted during the turn";
        EXPECT_TRUE(shows(tmux, 7, 29, "EVA       , POR "));
        const int value = std::stoi(tmux.text(7, 45, 2));
        ASSERT_TRUE(value == 40 || value == 50 || value == 60) << tmux.row(7);
        EXPECT_TRUE(shows(tmux, 7, 47, " PTS."));
        tally.possible += value;
        const bool graphicLine =
            tmux.text(13, 20, 41) == "EVA       , TENGA LISTO EL EQUIPO GRAFICO";

        std::string question;
        // A function key starts a turn like any other key.
        ASSERT_TRUE(startTurn(tmux, question, turn == 2 ? "F5" : "Space"));
        const SourceQuestion* q = lookUp(question);
        ASSERT_NE(q, nullptr) << "not a fixture question: " << question << tmux.dump();
        EXPECT_TRUE(tally.asked.insert(question).second) << "asked twice: " << question;
        EXPECT_EQ(graphicLine, q->flag != "0") << "graphic line and flag " << q->flag;
        EXPECT_TRUE(showsColours(tmux, 13, 9, paint(tmux.text(13, 9, 64), '7')));
        const std::string answer = shownForm(q->answer);

        Answer how = Answer::kExact;
        if (turn >= 2 && tally.needClose && closeable(answer)) {
            how = Answer::kClose;
            tally.needClose = false;
        } else if (turn >= 3 && tally.needWrong) {
            how = Answer::kWrong;
            tally.needWrong = false;
        } else if (turn >= 4 && tally.needTimeout) {
            how = Answer::kTimeout;
            tally.needTimeout = false;
        }
        SCOPED_TRACE(std::string(answerName(how)) + " answer to " + question + " (" + answer + ")");
        if (how == Answer::kExact) {
            // Typed in small letters, with [ for Ñ; echoed in capitals.
            std::string keys = keysFor(q->answer);
            for (char& c : keys) {
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            }
            tmux.sendText(keys);
            ASSERT_TRUE(shows(tmux, 21, 30, answer + " "));
            EXPECT_TRUE(showsColours(tmux, 21, 30, paint(answer, 'E')));
            tmux.sendKeys({"Enter"});
            ASSERT_TRUE(eventually(tmux, "praise", [&] { return isPraise(messageInField(tmux)); }));
            EXPECT_TRUE(tally.praise.empty() || messageInField(tmux) == tally.praise)
                << "every correct answer of a game gets the same praise";
            tally.praise = messageInField(tmux);
            tally.score += value;
        } else if (how == Answer::kClose) {
            const std::string typed = oneLetterWrong(answer);
            tmux.sendText(typed);
            ASSERT_TRUE(shows(tmux, 21, 30, typed));
            tmux.sendKeys({"Enter"});
            ASSERT_TRUE(
                eventually(tmux, "POR POCO!", [&] { return messageInField(tmux) == "POR POCO!"; }));
            ASSERT_TRUE(eventually(tmux, "the right answer",
                                   [&] { return messageInField(tmux) == answer; }));
            EXPECT_TRUE(showsColours(tmux, 21, 30, paint(tmux.text(21, 30, 20), 'E')));
            tally.score += value / 2;
            ASSERT_TRUE(shows(tmux, 2, 11, panel("EVA", tally.score)))
                << "half the value, counted up";
        } else {
            if (how == Answer::kWrong) {
                std::string typed = "ZZZZZ";
                if (answer.find('Z') != std::string::npos)
                    typed = "QQQQQ";
                tmux.sendText(typed);
                ASSERT_TRUE(shows(tmux, 21, 30, typed));
                tmux.sendKeys({"Enter"});
            } else {
                // No key: the countdown runs down and the entry ends by itself.
                const double start = std::atof(tmux.text(10, 55, 4).c_str());
                EXPECT_TRUE(eventually(tmux, "countdown under 15 s",
                                       [&] {
                                           const double now =
                                               std::atof(tmux.text(10, 55, 4).c_str());
                                           return now < 15.0 && now > 0;
                                       }))
                    << "started at " << start;
                EXPECT_TRUE(showsColours(tmux, 10, 55, paint(tmux.text(10, 55, 4), 'E')));
            }
            const std::string message = how == Answer::kWrong ? "QUE LASTIMA!" : "LO SIENTO!";
            ASSERT_TRUE(eventually(
                tmux, message, [&] { return messageInField(tmux) == message; }, 30.0));
            EXPECT_TRUE(showsColours(tmux, 21, 30, paint(tmux.text(21, 30, 20), '4')));
            if (how == Answer::kTimeout) {
                EXPECT_TRUE(shows(tmux, 10, 55, " 0.0"));
            }
            ASSERT_TRUE(eventually(tmux, "the right answer",
                                   [&] { return messageInField(tmux) == answer; }));
            EXPECT_TRUE(showsColours(tmux, 21, 30, paint(tmux.text(21, 30, 20), '4')));
        }
        if (how != Answer::kExact) {
            // The closing wait ends early with a key.
            ASSERT_TRUE(pressUntil(tmux, "Space", [&] { return turnOver(tmux); }));
        }
        ASSERT_TRUE(
            eventually(tmux, "the next turn or the results", [&] { return turnOver(tmux); }));
        if (turn < 15) {
            EXPECT_TRUE(shows(tmux, 2, 11, panel("EVA", tally.score)));
        }
    }

    static void resultsTable(TmuxSession& tmux, const Tally& tally) {
        // The results: one green box on rows 12 to 16, the heading in light grey.
        const int effectiveness = effectivenessOf(tally.score, tally.possible);
        ASSERT_TRUE(shows(tmux, 24, 25, kContinue));
        EXPECT_TRUE(shows(tmux, 1, 24, "****** TABLA DE RESULTADOS ******"));
        EXPECT_TRUE(showsColours(tmux, 1, 24, paint("****** TABLA DE RESULTADOS ******", '7')));
        EXPECT_TRUE(shows(tmux, 12, 14, "╔" + repeated("═", 50) + "╗"));
        EXPECT_TRUE(shows(tmux, 16, 14, "╚" + repeated("═", 50) + "╝"));
        EXPECT_TRUE(showsColours(tmux, 16, 14, std::string(52, '2')));
        EXPECT_TRUE(shows(tmux, 13, 16, firstResultLine("EVA", tally.score, effectiveness)));
        EXPECT_TRUE(shows(tmux, 14, 15, std::string(50, ' ')));
        EXPECT_TRUE(shows(tmux, 15, 16, secondResultLine(tally.possible, effectiveness)));
        EXPECT_TRUE(showsColours(tmux, 15, 16,
                                 paint(secondResultLine(tally.possible, effectiveness), '2')));
        EXPECT_TRUE(showsColours(tmux, 24, 25, paint(kContinue, '2')));
        tmux.sendKeys({"Enter"});
    }

    static void endMenu(TmuxSession& tmux, const Tally& tally) {
        const int effectiveness = effectivenessOf(tally.score, tally.possible);
        // The end menu; F1 shows the same table again, its heading now green.
        ASSERT_TRUE(shows(tmux, 19, 28, "F7 - TERMINAR"));
        EXPECT_TRUE(shows(tmux, 8, 28, "F1 - TABLA DE RESULTADOS"));
        EXPECT_TRUE(showsColours(tmux, 8, 28, paint("F1 - TABLA DE RESULTADOS", 'E')));
        EXPECT_TRUE(shows(tmux, 12, 33, "OTRA MENTALIZA:"));
        EXPECT_TRUE(showsColours(tmux, 12, 33, paint("OTRA MENTALIZA:", '4')));
        EXPECT_TRUE(shows(tmux, 14, 28, "F3 - MISMOS PARTICIPANTES"));
        EXPECT_TRUE(shows(tmux, 16, 28, "F5 - OTROS PARTICIPANTES"));
        EXPECT_TRUE(showsColours(tmux, 16, 28, paint("F5 - OTROS PARTICIPANTES", '3')));
        EXPECT_TRUE(showsColours(tmux, 19, 28, paint("F7 - TERMINAR", '2')));
        tmux.sendKeys({"F1"});
        ASSERT_TRUE(showsColours(tmux, 1, 24, paint("****** TABLA DE RESULTADOS ******", '2')));
        EXPECT_TRUE(shows(tmux, 13, 16, firstResultLine("EVA", tally.score, effectiveness)));
        EXPECT_TRUE(shows(tmux, 15, 16, secondResultLine(tally.possible, effectiveness)));
        ASSERT_TRUE(shows(tmux, 24, 25, kContinue));
        tmux.sendKeys({"Space"});
        ASSERT_TRUE(shows(tmux, 19, 28, "F7 - TERMINAR"));
        tmux.sendKeys({"F7"});
    }

    static void farewell(TmuxSession& tmux) {
        // The farewell: a no is not taken, a yes is.
        ASSERT_TRUE(shows(tmux, 19, 23, "SE DIVIRTIERON? APRENDIERON? (S-N)"));
        EXPECT_TRUE(showsColours(tmux, 19, 23, paint("SE DIVIRTIERON? APRENDIERON? (S-N)", '7')));
        EXPECT_TRUE(shows(tmux, 7, 27, "NO TIENE 'THE END' NI FIN."));
        EXPECT_TRUE(shows(tmux, 9, 26, "PORQUE ESTA U OTRAS VERSIONES"));
        EXPECT_TRUE(shows(tmux, 11, 29, "LOS ESTARAN ESPERANDO."));
        EXPECT_TRUE(shows(tmux, 17, 30, "AH, UNA PREGUNTA MAS:"));
        EXPECT_TRUE(showsColours(tmux, 17, 30, paint("AH, UNA PREGUNTA MAS:", '2')));
        EXPECT_TRUE(shows(tmux, 21, 31, "┌" + repeated("─", 16) + "┐"));
        tmux.sendText("n");
        ASSERT_TRUE(shows(tmux, 22, 28, "RESPUESTA NO COMPUTABLE!"));
        EXPECT_TRUE(showsColours(tmux, 22, 28, paint("RESPUESTA NO COMPUTABLE!", '4')));
        EXPECT_TRUE(shows(tmux, 21, 31, std::string(18, ' '))) << "the box is gone meanwhile";
        ASSERT_TRUE(shows(tmux, 21, 31, "┌" + repeated("─", 16) + "┐")) << "the box back";
        EXPECT_TRUE(shows(tmux, 22, 31, "│" + std::string(16, ' ') + "│"));
        EXPECT_TRUE(shows(tmux, 19, 23, "SE DIVIRTIERON? APRENDIERON? (S-N)"));
        EXPECT_TRUE(shows(tmux, 17, 30, "AH, UNA PREGUNTA MAS:"));
        tmux.sendText("s");
        ASSERT_TRUE(
            shows(tmux, 19, 9, "GRACIAS, POR HABER COMPARTIDO CONMIGO UN MOMENTO ENCANTADOR."));
        EXPECT_TRUE(showsColours(
            tmux, 19, 9,
            paint("GRACIAS, POR HABER COMPARTIDO CONMIGO UN MOMENTO ENCANTADOR.", '5')));
        EXPECT_TRUE(shows(tmux, 21, 55, "MENTALIZA"));
        EXPECT_TRUE(showsColours(tmux, 21, 55, paint("MENTALIZA", '9')));
        EXPECT_TRUE(shows(tmux, 17, 9, std::string(63, ' ')));
        EXPECT_TRUE(shows(tmux, 22, 30, std::string(30, ' ')));
        EXPECT_TRUE(cursorHidden(tmux));
        tmux.sendKeys({"Enter"});
        EXPECT_TRUE(endedRestored(tmux, 0));
        // Said once, first thing on the shell's screen.
        std::string after;
        for (const std::string& row : tmux.capture()) {
            after += row;
        }
        EXPECT_EQ(after.find("quizroom: no sound device was found"), 0u) << tmux.dump();
        EXPECT_EQ(after.find("quizroom: no sound device", 1), std::string::npos) << tmux.dump();
    }
};

TEST_F(WholeGame, OnePlayerFromPresentationToFarewellAnsweringEveryWay) {
    // Played with no sound device, which the game says once it is over.
    TmuxOptions noSound;
    noSound.environment = {"SDL_AUDIODRIVER=no-such-driver"};
    TmuxSession tmux(gameUnderShell({"--data-prefix", bank_.path()}), noSound);
    ASSERT_TRUE(tmux.started());

    ASSERT_NO_FATAL_FAILURE(companySequence(tmux));
    ASSERT_NO_FATAL_FAILURE(titleScreen(tmux));
    ASSERT_NO_FATAL_FAILURE(setupOfOnePlayer(tmux));
    Tally tally;
    for (int number = 1; number <= 15; ++number) {
        ASSERT_NO_FATAL_FAILURE(turn(tmux, number, tally));
    }
    EXPECT_FALSE(tally.needClose || tally.needWrong || tally.needTimeout)
        << "every kind of answer was given";
    ASSERT_NO_FATAL_FAILURE(resultsTable(tmux, tally));
    ASSERT_NO_FATAL_FAILURE(endMenu(tmux, tally));
    ASSERT_NO_FATAL_FAILURE(farewell(tmux));
}

// The table a full score earns, drawn by the game's own code on the real
// terminal: only there does the blinking happen, cell by cell, and the lines
// written over the blinking box must stay. The unit tests play the games
// that lead to it.
TEST(ResultsOnTheTerminal, AFullScoreBoxBlinksWhileItsLinesAndTheBoxBelowStay) {
    if (!TmuxSession::available()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession tmux({"sh", "-c", "\"$0\"; echo EXIT:$?; exec sleep 60", QUIZROOM_RESULTS_PROBE});
    ASSERT_TRUE(tmux.started());
    // Two players: the boxes from rows 9 and 14.
    ASSERT_TRUE(shows(tmux, 24, 25, kContinue));
    const std::string top = "╔" + repeated("═", 50) + "╗";
    const std::string bottom = "╚" + repeated("═", 50) + "╝";
    const std::string anaLine = firstResultLine("ANA", 680, 100);
    const std::string betoLine = firstResultLine("BETO", 645, 95);
    // Each phase read from one capture, so a blink cannot fall between reads.
    std::vector<std::string> screen;
    auto at = [&](int row, int column, int length) {
        const std::vector<std::string> cells =
            cellsOf(screen.at(static_cast<std::size_t>(row - 1)));
        std::string out;
        for (int k = column - 1; k < column - 1 + length && k < static_cast<int>(cells.size()); ++k)
            out += cells[static_cast<std::size_t>(k)];
        return out;
    };
    auto boxIs = [&](const std::string& what, const std::string& topRow, const std::string& side,
                     const std::string& bottomRow) {
        return eventually(
            tmux, what,
            [&] {
                screen = tmux.capture();
                return screen.size() >= 24 && at(9, 14, 52) == topRow &&
                       at(10, 14, 1) + at(10, 65, 1) == side + side && at(11, 14, 1) == side &&
                       at(13, 14, 52) == bottomRow;
            },
            2.0);
    };
    for (int turn = 1; turn <= 2; ++turn) {
        for (const bool shown : {false, true}) {
            SCOPED_TRACE("blink " + std::to_string(turn) + (shown ? ", shown" : ", hidden"));
            if (shown) {
                ASSERT_TRUE(boxIs("the box on", top, "║", bottom));
            } else {
                ASSERT_TRUE(boxIs("the box off", std::string(52, ' '), " ", std::string(52, ' ')));
            }
            EXPECT_EQ(at(10, 16, 49), anaLine) << "the full score's lines do not blink";
            EXPECT_EQ(at(12, 16, 49), secondResultLine(680, 100));
            EXPECT_EQ(at(14, 14, 52), top) << "95 per cent does not blink";
            EXPECT_EQ(at(15, 16, 49), betoLine);
            EXPECT_EQ(at(18, 14, 52), bottom);
        }
    }
    EXPECT_TRUE(showsColours(tmux, 9, 14, std::string(52, 'E')));
    EXPECT_TRUE(showsColours(tmux, 10, 16, paint(anaLine, 'E')));
    EXPECT_TRUE(showsColours(tmux, 14, 14, std::string(52, '3'))) << "the second box cyan";
    EXPECT_TRUE(showsColours(tmux, 15, 16, paint(betoLine, 'E'))) << "its lines yellow";
    EXPECT_TRUE(showsColours(tmux, 24, 25, paint(kContinue, 'E')));
    tmux.sendKeys({"Space"});
    EXPECT_TRUE(endedRestored(tmux, 0));
}

}  // namespace
}  // namespace qr::e2e
