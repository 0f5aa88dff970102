#include "i18n/messages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace qr {
namespace {

namespace fs = std::filesystem;

struct FillCase {
    std::string what;
    std::string pattern;
    std::vector<std::string> values;
    std::string expected;
};

class Fill : public ::testing::TestWithParam<FillCase> {};

TEST_P(Fill, PutsEachValueInItsNumberedPlace) {
    const FillCase& c = GetParam();
    EXPECT_EQ(fillIn(c.pattern, c.values.data(), c.values.size()), c.expected) << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Templates, Fill,
    ::testing::Values(
        FillCase{"places in order",
                 "%1$s: line %2$s: %3$s",
                 {"bank.txt", "7", "no answer"},
                 "bank.txt: line 7: no answer"},
        // A translation may need its places in another order.
        FillCase{"places in another order",
                 "%2$s en la línea %1$s",
                 {"7", "falta"},
                 "falta en la línea 7"},
        FillCase{"a place used twice", "%1$s or %1$s?", {"A:"}, "A: or A:?"},
        FillCase{"numbers as d", "%1$d of %2$d", {"3", "15"}, "3 of 15"},
        FillCase{"a doubled percent sign is one", "100%% of %1$s", {"it"}, "100% of it"},
        // A value is put in as it is, never read as a template itself.
        FillCase{"a value holding a place", "%1$s and %2$s", {"%2$s", "b"}, "%2$s and b"},
        // A faulty translation shows its fault rather than reading past the values.
        FillCase{"a place with no value", "%1$s %2$s", {"only"}, "only %2$s"},
        FillCase{"a place numbered 0", "%0$s", {"x"}, "%0$s"},
        FillCase{"a percent sign at the end", "50%", {}, "50%"},
        FillCase{"an unnumbered directive", "%s and %d", {"x"}, "%s and %d"},
        FillCase{"a place of another type", "%1$x", {"x"}, "%1$x"},
        FillCase{"two-digit places",
                 "%10$s%2$s",
                 {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                 "jb"}),
    testing::ByWhat());

TEST(Fill, TakesNumbersAndTextsOfEveryKind) {
    const std::string path = "bank.txt";
    const std::string_view problem = "no answer";
    EXPECT_EQ(fill("%1$s:%2$s: %3$s (%4$s)", path, 12UL, problem, "fix it"),
              "bank.txt:12: no answer (fix it)");
    EXPECT_EQ(fill("%1$s", -3), "-3");
}

struct LocaleCase {
    std::string what;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool spanish;
};

class SpanishLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(SpanishLocale, TakesTheFirstSetOfLcAllLcCtypeAndLang) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(spanishLocale(c.lcAll, c.lcCtype, c.lang), c.spanish);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SpanishLocale,
    ::testing::Values(
        LocaleCase{"LANG of Spain", nullptr, nullptr, "es_ES.UTF-8", true},
        LocaleCase{"LANG of Mexico", nullptr, nullptr, "es_MX.UTF-8", true},
        LocaleCase{"the language alone", nullptr, nullptr, "es", true},
        LocaleCase{"with a modifier", nullptr, nullptr, "es@euro", true},
        LocaleCase{"Latin-1 Spain", nullptr, nullptr, "es_ES.ISO-8859-1", true},
        LocaleCase{"English", nullptr, nullptr, "en_GB.UTF-8", false},
        LocaleCase{"C.UTF-8", nullptr, nullptr, "C.UTF-8", false},
        LocaleCase{"nothing set", nullptr, nullptr, nullptr, false},
        LocaleCase{"all empty", "", "", "", false},
        // Another language whose name merely begins with the letters.
        LocaleCase{"a longer language name", nullptr, nullptr, "est_EE", false},
        LocaleCase{"LC_ALL before LANG", "C.UTF-8", nullptr, "es_ES.UTF-8", false},
        LocaleCase{"LC_ALL Spanish", "es_ES.UTF-8", nullptr, "en_US.UTF-8", true},
        LocaleCase{"LC_CTYPE before LANG", nullptr, "en_US.UTF-8", "es_ES.UTF-8", false},
        LocaleCase{"LC_CTYPE Spanish", nullptr, "es_ES.UTF-8", "C", true},
        LocaleCase{"an empty LC_ALL counts as unset", "", nullptr, "es_ES.UTF-8", true}),
    testing::ByWhat());

// A directory tree for each test, removed afterwards.
class CatalogueDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quizroom-locale-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    void put(const fs::path& file) const {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "x";
    }
    std::string at(const fs::path& relative) const { return (root / relative).string(); }

    fs::path root;
};

TEST_F(CatalogueDirectory, IsTheShareLocaleBesideOrAboveTheProgram) {
    put("usr/share/locale/es/LC_MESSAGES/quizroom.mo");
    put("usr/bin/quizroom");
    EXPECT_EQ(catalogueDirectory(at("usr/bin/quizroom")), at("usr/share/locale"));
    // The build tree: the game in apps/, the bank tool in tools/quizroom-bank/.
    put("build/share/locale/es/LC_MESSAGES/quizroom.mo");
    EXPECT_EQ(catalogueDirectory(at("build/apps/quizroom")), at("build/share/locale"));
    EXPECT_EQ(catalogueDirectory(at("build/tools/quizroom-bank/quizroom-bank")),
              at("build/share/locale"));
}

TEST_F(CatalogueDirectory, IsTheInstalledOneWhenNoneNearHoldsTheGamesCatalogue) {
    // Other programs' catalogues beside it, none of ours.
    put("opt/share/locale/es/LC_MESSAGES/other.mo");
    const std::string installed = catalogueDirectory("");
    EXPECT_FALSE(installed.empty());
    EXPECT_EQ(catalogueDirectory(at("opt/bin/quizroom")), installed);
    // Further up than the bank tool sits is too far.
    put("far/share/locale/es/LC_MESSAGES/quizroom.mo");
    EXPECT_EQ(catalogueDirectory(at("far/a/b/c/quizroom")), installed);
}

}  // namespace
}  // namespace qr
