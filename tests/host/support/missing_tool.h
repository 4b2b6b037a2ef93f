// For tests that start a program or load a library the machine may lack (Xvfb, libX11,
// xdg-user-dir): such a test is skipped on a developer's machine, but fails when the environment
// variable CI is set, so a green CI run never hides a missing install step (scripts/setup.sh).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace quorvel::testing {

// CI set to anything but empty, "0" or "false".
inline bool missingToolsFail() {
    const char* value = std::getenv("CI");
    if (value == nullptr) return false;
    const std::string_view text(value);
    return !text.empty() && text != "0" && text != "false";
}

} // namespace quorvel::testing

// Ends the current test (or its SetUp) for a missing tool, saying which one: a skip, or under CI
// a fatal failure. Use as a statement: if (!found) QUORVEL_MISSING_TOOL("Xvfb is not installed");
#define QUORVEL_MISSING_TOOL(what)                                                              \
    switch (0)                                                                                  \
    case 0:                                                                                     \
    default:                                                                                    \
        if (::quorvel::testing::missingToolsFail())                                             \
            GTEST_FAIL() << (what) << " (CI is set: scripts/setup.sh must install it)";         \
        else                                                                                    \
            GTEST_SKIP() << (what)
