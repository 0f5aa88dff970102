// The files a build reports as written: the very ones it left, so that a
// caller copying the bank (the page does) carries every one of them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "questions/tool/bank_tool.h"
#include "support/scratch_dir.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

class BankWritten : public ::testing::Test {
  protected:
    // Builds the source text into dir/bank; returns the files reported.
    std::vector<std::string> build(const std::string& source, int expectedStatus) {
        testing::writeFile(dir / "source.txt", source);
        std::ostringstream out, err;
        std::vector<std::string> written = {"left from before"};
        const int status =
            runBankTool({"build", (dir / "source.txt").string(), (dir / "bank").string()}, out, err,
                        {nullptr, &written});
        EXPECT_EQ(status, expectedStatus) << err.str();
        return written;
    }
    std::vector<std::string> filesIn(const fs::path& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string bankPath(const std::string& name) const { return (dir / "bank" / name).string(); }

    testing::ScratchDir scratch{"quizroom-written"};
    fs::path dir = scratch.path();
};

std::string questions(bool withOthers) {
    std::string text;
    for (int i = 1; i <= 15; ++i) {
        text += "0|¿CUANTO ES " + std::to_string(i) + " MAS UNO (EN CIFRAS)?|" +
                std::to_string(i + 1) + "\n";
    }
    text += withOthers ? "0|¿CUAL ES LA CAPITAL DE NAVARRA?|PAMPLONA|IRUÑA\n"
                       : "0|¿CUAL ES LA CAPITAL DE NAVARRA?|PAMPLONA\n";
    return text;
}

TEST_F(BankWritten, ReportsEveryFileTheBuildLeft) {
    struct Case {
        bool withOthers;
        std::vector<std::string> names;
    };
    for (const Case& c :
         {Case{true, {"NUMMAX", "PREGUNTA", "OTRAS"}}, Case{false, {"NUMMAX", "PREGUNTA"}}}) {
        SCOPED_TRACE(c.withOthers ? "with other answers" : "without");
        const std::vector<std::string> written = build(questions(c.withOthers), 0);
        std::vector<std::string> expected;
        for (const std::string& name : c.names) {
            expected.push_back(bankPath(name));
        }
        EXPECT_EQ(written, expected);
        // What the directory holds is what was reported: a stale OTRAS of
        // the build before is gone with it.
        std::vector<std::string> sorted = written;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(filesIn(dir / "bank"), sorted);
    }
}

TEST_F(BankWritten, NothingWhenNothingIsWritten) {
    EXPECT_TRUE(build("0|¿UNA PREGUNTA SIN RESPUESTA?|\n", 1).empty());
    std::ostringstream out, err;
    std::vector<std::string> written = {"left from before"};
    EXPECT_EQ(runBankTool({"check", (dir / "source.txt").string()}, out, err, {nullptr, &written}),
              1);
    EXPECT_TRUE(written.empty());
}

}  // namespace
}  // namespace qr
