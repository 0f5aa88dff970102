#pragma once
// Names for the cases of parameterised suites, so that the test list says
// what each case tries instead of showing its bytes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace qr::testing {

// A description as a test name: letters and digits kept, every other byte
// an underscore.
inline std::string caseName(std::string_view description) {
    std::string name;
    for (char c : description) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

// The name generator for a suite whose cases describe themselves in `what`.
struct ByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseName(info.param.what);
    }
};

}  // namespace qr::testing
