// A library loaded when first needed says what is missing, the library or
// which of its functions, and gives the functions that are there.
#include "core/loaded_library.h"

#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
}  // namespace qr
