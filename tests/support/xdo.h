// Real input for GUI tests: xdotool's commands, which reach the display through XTest as a person's keys
// and pointer do.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace test_support {

inline void Xdo(const std::string& args) {
    EXPECT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool " << args;
}

} // namespace test_support
