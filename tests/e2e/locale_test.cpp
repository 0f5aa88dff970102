// The real programs under a Spanish locale and under C.UTF-8: their
// messages in the user's language (the game's screens Spanish in both), and
// the Spanish keyboard on by default where the locale is Spanish.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace qr::e2e {
namespace {

// The command run with the locale variables of the environment given and
// every other one of them unset.
std::vector<std::string> underLocale(const std::vector<std::string>& locale,
                                     const std::vector<std::string>& command) {
    std::vector<std::string> line = {"env"};
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        line.insert(line.end(), {"-u", name});
    }
    line.insert(line.end(), locale.begin(), locale.end());
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

const std::vector<std::string> kSpanish = {"LANG=es_ES.UTF-8"};
const std::vector<std::string> kPlain = {"LC_ALL=C.UTF-8"};

bool spanishLocaleInstalled() {
    const Outcome locales = runApart({"locale", "-a"}, "");
    return locales.out.find("es_ES.utf8") != std::string::npos;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Every line the program wrote in Spanish must differ from all it wrote in
// English: a line found in both is a message left out of the catalogue.
::testing::AssertionResult allTranslated(const std::string& spanish, const std::string& english) {
    const std::vector<std::string> englishLines = linesOf(english);
    const std::set<std::string> englishSet(englishLines.begin(), englishLines.end());
    for (const std::string& line : linesOf(spanish)) {
        if (englishSet.count(line) != 0) {
            return ::testing::AssertionFailure() << "left in English: " << line;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every line within the 80 columns the programs ask for, counted in
// characters.
::testing::AssertionResult fitsEightyColumns(const std::string& text) {
    for (const std::string& line : linesOf(text)) {
        if (cellCount(line) > 80) {
            return ::testing::AssertionFailure() << cellCount(line) << " columns: " << line;
        }
    }
    return ::testing::AssertionSuccess();
}

class Locale : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!spanishLocaleInstalled()) {
            GTEST_SKIP() << "the es_ES.UTF-8 locale is not generated (./dev generates it)";
        }
    }
};

struct MessageCase {
    std::string what;
    std::vector<std::string> arguments;
    bool toStdout;
    int status;
    std::string spanish;  // a line or part of one
    std::string english;
};

TEST_F(Locale, TheGamesMessagesInTheUsersLanguage) {
    TempDir bank;
    std::ofstream(bank.path() + "NUMMAX") << "15\n";
    // The data prefix of a directory named without its slash.
    const std::string unslashed = bank.path().substr(0, bank.path().size() - 1);
    const std::vector<MessageCase> cases = {
        {"help", {"--help"}, true, 0, "Uso: quizroom [OPCIÓN]...", "Usage: quizroom [OPTION]..."},
        {"unknown option",
         {"--loud"},
         false,
         2,
         "quizroom: opción desconocida: --loud\nPruebe «quizroom --help» para más información.",
         "quizroom: unknown option --loud\nTry 'quizroom --help' for more information."},
        {"a value missing",
         {"--audio-out"},
         false,
         2,
         "quizroom: --audio-out necesita un valor",
         "quizroom: --audio-out needs a value"},
        {"a value not wanted",
         {"--mute=yes"},
         false,
         2,
         "quizroom: --mute no admite ningún valor",
         "quizroom: --mute takes no value"},
        {"a wrong volume", {"--volume", "300"}, false, 2, "no «300»", "not '300'"},
        {"a directory without its slash",
         {"--data-prefix", unslashed},
         false,
         2,
         "quizroom: --data-prefix " + unslashed + " es una carpeta: ¿quería decir " + bank.path() +
             "?",
         "quizroom: --data-prefix " + unslashed + " is a directory: did you mean " + bank.path() +
             "?"},
        {"no terminal",
         {"--mute"},
         false,
         2,
         "quizroom: necesita un terminal",
         "quizroom: needs a terminal"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> command = {kGame};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const Outcome spanish = runApart(underLocale(kSpanish, command), "");
        const Outcome english = runApart(underLocale(kPlain, command), "");
        EXPECT_EQ(spanish.status, c.status);
        EXPECT_EQ(english.status, c.status);
        const std::string& es = c.toStdout ? spanish.out : spanish.err;
        const std::string& en = c.toStdout ? english.out : english.err;
        EXPECT_NE(es.find(c.spanish), std::string::npos) << es;
        EXPECT_NE(en.find(c.english), std::string::npos) << en;
        EXPECT_TRUE(allTranslated(es, en)) << es;
        if (c.what == "help") {
            EXPECT_TRUE(fitsEightyColumns(es));
            EXPECT_TRUE(fitsEightyColumns(en));
        }
    }
}

struct ToolCase {
    std::string what;
    std::vector<std::string> arguments;  // after the program; @ stands for the work directory
    int status;
    std::string spanish;  // in what the tool writes on its error output, or else its output
    std::string english;
};

TEST_F(Locale, TheBankToolsMessagesInTheUsersLanguage) {
    TempDir work;
    std::ofstream(work.path() + "good.txt") << "# HISTORIA\n"
                                               "0|¿QUIEN PINTO LAS MENINAS?|VELAZQUEZ\n"
                                               "0|¿EN QUE AÑO LLEGO COLON A AMERICA?|1492\n";
    std::ofstream(work.path() + "bad.txt") << "0|UNA PREGUNTA CON\tTABULADOR|RESPUESTA\n"
                                              "0|¿CAPITAL DE FRANCIA?|LA PARIS\n"
                                              "0|¿CAPITAL DE FRANCIA?|PARIS\n"
                                              "0|UNA PREGUNTA SIN RESPUESTA|\n";
    std::ofstream(work.path() + "bad.csv") << "PREGUNTA;RESPUESTA;OTRA\n"
                                              "¿Con qué respiran los peces?;branquias;branquias\n"
                                              "¿Capital de Italia?;roma€\n";
    ASSERT_TRUE(buildBank(work.path() + "good.txt", work.path() + "bank"));
    std::ofstream(work.path() + "bank/NUMMAX") << "3\n";
    const std::vector<ToolCase> cases = {
        {"no command",
         {},
         2,
         "quizroom-bank: no se ha dado ninguna orden",
         "quizroom-bank: no command given"},
        {"help", {"--help"}, 0, "uso: quizroom-bank build", "usage: quizroom-bank build"},
        {"an unknown command", {"play"}, 2, "orden desconocida", "unknown command"},
        {"an unknown option",
         {"--bogus"},
         2,
         "opción desconocida: «--bogus»\nPruebe «quizroom-bank --help» para más información.",
         "unknown option \"--bogus\"\nTry 'quizroom-bank --help' for more information."},
        {"a file that is not there",
         {"check", "@none.txt"},
         1,
         "no se puede abrir: ",
         "cannot be opened: "},
        {"a good source",
         {"check", "@good.txt"},
         0,
         "2 preguntas, todas listas para jugar",
         "2 questions, all fit to play"},
        {"a source with problems",
         {"check", "@bad.txt"},
         1,
         "1 respuesta que empieza por un artículo",
         "1 answer that begins with an article"},
        {"its build",
         {"build", "@bad.txt", "@out"},
         1,
         "problemas, no se ha escrito ningún banco",
         "problems, no bank written"},
        {"a spreadsheet with problems", {"check", "@bad.csv"}, 1, "quítela", "leave it out"},
        {"a topic it lacks",
         {"build", "--topic", "ciencia", "@good.txt", "@out"},
         1,
         "no tiene el tema «ciencia»: sus temas son HISTORIA",
         "has no topic \"ciencia\": its topics are HISTORIA"},
        {"a bank whose count is too large",
         {"check", "@bank"},
         1,
         "tiene 2 registros completos",
         "holds 2 whole records"},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> command = {kBankTool};
        for (const std::string& argument : c.arguments) {
            command.push_back(argument[0] == '@' ? work.path() + argument.substr(1) : argument);
        }
        const Outcome spanish = runApart(underLocale(kSpanish, command), "");
        const Outcome english = runApart(underLocale(kPlain, command), "");
        EXPECT_EQ(spanish.status, c.status) << spanish.err;
        EXPECT_EQ(english.status, c.status) << english.err;
        EXPECT_NE((spanish.err + spanish.out).find(c.spanish), std::string::npos)
            << spanish.err << spanish.out;
        EXPECT_NE((english.err + english.out).find(c.english), std::string::npos)
            << english.err << english.out;
        EXPECT_TRUE(allTranslated(spanish.err, english.err)) << spanish.err;
        if (c.what == "help") {
            EXPECT_TRUE(fitsEightyColumns(spanish.out));
            EXPECT_TRUE(fitsEightyColumns(english.out));
        }
        // Output that is not the bank itself is told in the user's language too.
        if (c.arguments.empty() || c.arguments[0] != "topics") {
            EXPECT_TRUE(allTranslated(spanish.out, english.out)) << spanish.out;
        }
    }
}

TEST_F(Locale, LcMessagesAloneGivesSpanishMessagesAndLcAllOverridesIt) {
    const std::vector<std::vector<std::string>> spanish = {
        {"LC_MESSAGES=es_ES.UTF-8", "LANG=C.UTF-8"}, {"LC_ALL=es_ES.UTF-8", "LANG=C.UTF-8"}};
    for (const auto& locale : spanish) {
        EXPECT_NE(runApart(underLocale(locale, {kGame, "--help"}), "").out.find("Uso: quizroom"),
                  std::string::npos)
            << locale[0];
    }
    const Outcome english =
        runApart(underLocale({"LC_ALL=C.UTF-8", "LC_MESSAGES=es_ES.UTF-8"}, {kGame, "--help"}), "");
    EXPECT_NE(english.out.find("Usage: quizroom"), std::string::npos) << english.out;
}

class LocaleOnTerminal : public Locale {
  protected:
    void SetUp() override {
        Locale::SetUp();
        if (!IsSkipped() && !TmuxSession::available()) {
            GTEST_SKIP() << "tmux is not installed";
        }
    }
};

struct KeyboardCase {
    std::string what;
    std::vector<std::string> locale;
    std::vector<std::string> options;
    bool slow;         // a key at a time, each once the one before shows
    std::string name;  // as the game shows "toñi" typed
};

// The name is typed as a Spanish keyboard sends it, at the first name prompt.
TEST_F(LocaleOnTerminal, TheSpanishKeyboardIsOnWhereTheLocaleIsSpanish) {
    const std::vector<KeyboardCase> cases = {
        {"LANG Spanish", kSpanish, {}, false, "TOÑI"},
        {"LANG Spanish, typed slowly", kSpanish, {}, true, "TOÑI"},
        {"LANG Spanish, turned off", kSpanish, {"--no-spanish-keyboard"}, false, "TOI"},
        {"the last of the two options",
         kSpanish,
         {"--no-spanish-keyboard", "--spanish-keyboard"},
         false,
         "TOÑI"},
        {"LC_CTYPE Spanish", {"LC_CTYPE=es_ES.UTF-8", "LANG=C.UTF-8"}, {}, false, "TOÑI"},
        {"LC_ALL before LANG", {"LC_ALL=C.UTF-8", "LANG=es_ES.UTF-8"}, {}, false, "TOI"},
        {"C.UTF-8", kPlain, {}, false, "TOI"},
    };
    std::vector<std::unique_ptr<TmuxSession>> games;
    for (const KeyboardCase& c : cases) {
        std::vector<std::string> arguments = {"--mute"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        games.push_back(
            std::make_unique<TmuxSession>(underLocale(c.locale, gameUnderShell(arguments))));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const KeyboardCase& c = cases[i];
        SCOPED_TRACE(c.what);
        TmuxSession& tmux = *games[i];
        ASSERT_TRUE(passTitle(tmux));
        ASSERT_TRUE(editingAt(tmux, 22, 39));
        tmux.sendText("1");
        tmux.sendKeys({"Enter"});
        ASSERT_TRUE(cursorHidden(tmux));
        tmux.sendText("s");
        ASSERT_TRUE(editingAt(tmux, 22, 35));
        if (c.slow) {
            std::string shown;
            for (const std::string& key : cellsOf("toñi")) {
                tmux.sendText(key);
                shown += key == "ñ" ? "Ñ" : std::string(1, static_cast<char>(key[0] - 'a' + 'A'));
                ASSERT_TRUE(shows(tmux, 22, 35, shown));
            }
        } else {
            tmux.sendText("toñi");
        }
        EXPECT_TRUE(shows(tmux, 22, 35, c.name + " "));
        tmux.sendKeys({"Enter"});
        EXPECT_TRUE(shows(tmux, 17, 9, "SI ES CORRECTO PULSE S, SI NO, N"));
    }
}

// The screens are the game's own, always Spanish: the same under both locales.
TEST_F(LocaleOnTerminal, TheScreensAreTheSameUnderBothLocales) {
    TmuxSession spanish(underLocale(kSpanish, gameUnderShell({"--mute"})));
    TmuxSession plain(underLocale(kPlain, gameUnderShell({"--mute"})));
    for (TmuxSession* tmux : {&spanish, &plain}) {
        ASSERT_TRUE(passTitle(*tmux));
        ASSERT_TRUE(editingAt(*tmux, 22, 39));
    }
    EXPECT_EQ(spanish.capture(), plain.capture()) << spanish.dump() << plain.dump();
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(spanish.foregrounds(row), plain.foregrounds(row)) << "row " << row;
    }
}

// What the game tells on the shell's screen before it starts, in Spanish,
// with the system's own words for the failure.
TEST_F(LocaleOnTerminal, AnUnwritableAudioFileIsToldInSpanish) {
    TmuxSession tmux(
        underLocale(kSpanish, gameUnderShell({"--audio-out", "/nonexistent/dir/out.wav"})));
    EXPECT_TRUE(showsSomewhere(
        tmux, "no se puede escribir el fichero de sonido «/nonexistent/dir/out.wav»"));
    EXPECT_TRUE(endedRestored(tmux, 2));
}

// The note told after the game, in Spanish, once the terminal is the shell's.
TEST_F(LocaleOnTerminal, NoSoundDeviceIsToldInSpanishWhenTheGameIsOver) {
    std::vector<std::string> locale = kSpanish;
    locale.push_back("SDL_AUDIODRIVER=no-such-driver");
    TmuxSession tmux(underLocale(locale, gameUnderShell({})));
    ASSERT_TRUE(showsSomewhere(tmux, "P R E S E N T A", kTitleWait));
    tmux.sendKeys({"C-c"});
    ASSERT_TRUE(endedRestored(tmux, 130));
    std::string screen;
    for (const std::string& row : tmux.capture()) {
        screen += row;
    }
    EXPECT_NE(screen.find("quizroom: no se encontró ningún dispositivo de sonido ("),
              std::string::npos)
        << tmux.dump();
    EXPECT_NE(screen.find("así que el juego estuvo en silencio"), std::string::npos) << tmux.dump();
}

}  // namespace
}  // namespace qr::e2e
