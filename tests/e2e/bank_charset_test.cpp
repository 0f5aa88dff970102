// The real bank tool under locales outside UTF-8: everything it writes in
// the locale's own set, Latin-1 or ASCII, with no UTF-8 and no C1 control
// code (0x80 to 0x9F) that a terminal in Latin-1 would obey; a dump into a
// file or a pipe is still a UTF-8 source, and on a terminal it is shown in
// the terminal's set.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "support/scratch_dir.h"
#include "terminal/tmux_session.h"

namespace qr::e2e {
namespace {

namespace fs = std::filesystem;

// The first UTF-8 sequence or C1 control in bytes, as "at N: XX YY", or "".
std::string utf8OrC1(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if ((b >= 0x80 && b < 0xA0) || (b >= 0xC2 && b <= 0xF4 && next >= 0x80 && next < 0xC0)) {
            std::ostringstream where;
            where << "at " << i << ": " << std::hex << static_cast<int>(b) << " "
                  << static_cast<int>(next) << " in: " << bytes;
            return where.str();
        }
    }
    return "";
}

std::string above127(const std::string& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) > 127) {
            return "a byte above 127 in: " + bytes;
        }
    }
    return "";
}

class BankCharset : public ::testing::Test {
  protected:
    void SetUp() override {
        // The machine makes only UTF-8 locales: a Latin-1 one of the test's own.
        latin1 = std::system(("localedef -i es_ES -f ISO-8859-1 '" + dir.string() +
                              "/es_ES.ISO-8859-1' >/dev/null 2>&1")
                                 .c_str()) == 0;
        write("q.txt", "# Música\n0|¿“Comillas”?|SI\n0|¿Está vacía?|\n0|¿Bien?|Sí|~Si\n");
        write("q.csv", "Pregunta;Respuesta\n\"¿Dos\nlíneas?\";SI\n¿Vacía?;\n");
        write("good.txt", "0|¿QUÉ LETRA TIENE EL ESPAÑOL?|Ñ\n0|¿AÑO? (EN CIFRAS)|1492\n");
    }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::vector<std::string> latin1Tool(std::vector<std::string> arguments) const {
        std::vector<std::string> line = {"env",
                                         "-u",
                                         "LANG",
                                         "-u",
                                         "LANGUAGE",
                                         "LOCPATH=" + dir.string(),
                                         "LC_ALL=es_ES.ISO-8859-1",
                                         kBankTool};
        line.insert(line.end(), arguments.begin(), arguments.end());
        return line;
    }

    testing::ScratchDir scratch{"quizroom-charset"};
    fs::path dir = scratch.path();
    bool latin1 = false;
};

TEST_F(BankCharset, Latin1GetsLatin1AndNothingElse) {
    if (!latin1) {
        GTEST_SKIP() << "localedef could not make a Latin-1 locale";
    }
    struct Case {
        std::vector<std::string> arguments;
        std::string spanish;  // in Latin-1, as the output must hold it
    };
    const Case cases[] = {
        {{"check", path("q.txt")},
         "la respuesta est\xE1 vac\xED"
         "a"},
        {{"check", path("q.csv")},
         ": fila 3: la respuesta est\xE1 vac\xED"
         "a"},
        {{"topics", path("q.txt")}, "MUSICA"},
        {{"--help"}, "\xBF"},
        {{"--bogus"}, "desconocida"},
        {{"dump", path("missing")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const Outcome run = runApart(latin1Tool(c.arguments), "");
        EXPECT_EQ(utf8OrC1(run.out), "");
        EXPECT_EQ(utf8OrC1(run.err), "");
        EXPECT_NE((run.out + run.err).find(c.spanish), std::string::npos) << run.out << run.err;
    }
    // A quoted character the set lacks comes as its nearest form.
    const Outcome quoted = runApart(latin1Tool({"check", path("q.txt")}), "");
    EXPECT_NE(quoted.err.find("la pregunta tiene \"\"\""), std::string::npos) << quoted.err;

    // A dump into a pipe is a source: UTF-8, which builds the same bank again.
    ASSERT_EQ(runApart(latin1Tool({"build", path("good.txt"), path("bank")}), "").status, 0);
    const Outcome dumped = runApart(latin1Tool({"dump", path("bank")}), "");
    EXPECT_EQ(dumped.out, "0|¿QUE LETRA TIENE EL ESPAÑOL?|Ñ\n0|¿AÑO? (EN CIFRAS)|1492\n");
}

TEST_F(BankCharset, AsciiGetsAsciiAlone) {
    const std::vector<std::string> ascii = {"env",      "-u",       "LANG",   "-u",
                                            "LANGUAGE", "LC_ALL=C", kBankTool};
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"check", path("q.txt")}, {"check", path("q.csv")}, {"--help"}}) {
        SCOPED_TRACE(arguments[0]);
        std::vector<std::string> line = ascii;
        line.insert(line.end(), arguments.begin(), arguments.end());
        const Outcome run = runApart(line, "");
        EXPECT_EQ(above127(run.out), "");
        EXPECT_EQ(above127(run.err), "");
        EXPECT_FALSE(run.out.empty() && run.err.empty());
    }
}

// On a terminal a dump is read, not kept: it comes in the terminal's set.
TEST_F(BankCharset, ADumpOnALatin1TerminalIsInLatin1) {
    if (!latin1 || !testing::TmuxSession::available()) {
        GTEST_SKIP() << "no Latin-1 locale or no tmux";
    }
    ASSERT_EQ(runApart(latin1Tool({"build", path("good.txt"), path("bank")}), "").status, 0);
    std::string command;
    for (const std::string& word : latin1Tool({"dump", path("bank")})) {
        command += "'" + word + "' ";
    }
    testing::TmuxSession tmux({"sh", "-c", "sleep 0.5; " + command + "; echo DONE; exec sleep 60"});
    tmux.recordOutput(path("output"));
    ASSERT_TRUE(tmux.waitForText("DONE", 10.0)) << tmux.dump();
    std::ifstream in(path("output"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(utf8OrC1(bytes), "");
    EXPECT_NE(bytes.find("0|\xBFQUE LETRA TIENE EL ESPA\xD1"
                         "OL?|\xD1"),
              std::string::npos)
        << bytes;
}

}  // namespace
}  // namespace qr::e2e
