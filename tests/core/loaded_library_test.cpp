// A library loaded when first needed says what is missing, the library or
// which of its functions, and gives the functions that are there.
#include "core/loaded_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qr {
namespace {

using Length = std::size_t (*)(const char*);

TEST(LoadedLibrary, GivesTheFunctionsItHas) {
    LoadedLibrary library("libc.so.6");
    Length length = nullptr;
    library.find(length, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("MENTALIZA"), 9U);
    EXPECT_EQ(library.failure(), "");
}

TEST(LoadedLibrary, NamesTheFirstFunctionItLacks) {
    LoadedLibrary library("libc.so.6");
    Length missing = nullptr;
    Length alsoMissing = nullptr;
    Length length = nullptr;
    library.find(missing, "qr_no_such_function");
    library.find(alsoMissing, "qr_nor_this_one");
    library.find(length, "strlen");
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(alsoMissing, nullptr);
    EXPECT_NE(length, nullptr);
    EXPECT_EQ(library.failure(), "libc.so.6 lacks qr_no_such_function");
}

TEST(LoadedLibrary, AMissingLibraryIsNamedAndGivesNothing) {
    LoadedLibrary library("libquizroom-no-such-library.so.9");
    Length length = nullptr;
    library.find(length, "strlen");
    EXPECT_EQ(length, nullptr);
    EXPECT_NE(library.failure().find("libquizroom-no-such-library.so.9"), std::string::npos)
        << library.failure();
}

struct Lengths {
    Length length = nullptr;
    std::string failure;
    void findIn(LoadedLibrary& library) { library.find(length, "strlen"); }
};

struct Missing {
    Length length = nullptr;
    Length missing = nullptr;
    std::string failure;
    void findIn(LoadedLibrary& library) {
        library.find(length, "strlen");
        library.find(missing, "qr_no_such_function");
    }
};

TEST(LoadedOnce, FillsTheTableOnceAndSaysWhatItLacks) {
    const Lengths& lengths = loadedOnce<Lengths>("libc.so.6");
    EXPECT_EQ(&lengths, &loadedOnce<Lengths>("libc.so.6"));
    ASSERT_NE(lengths.length, nullptr);
    EXPECT_EQ(lengths.length("SALA"), 4U);
    EXPECT_EQ(lengths.failure, "");

    const Missing& missing = loadedOnce<Missing>("libc.so.6");
    EXPECT_EQ(missing.missing, nullptr);
    EXPECT_EQ(missing.failure, "libc.so.6 lacks qr_no_such_function");
}

}  // namespace
}  // namespace qr
