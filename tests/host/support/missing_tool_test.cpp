// A missing tool skips a test on a developer's machine and fails it under CI, naming the tool.
#include "support/missing_tool.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "lifecycle/test_environment.h"

namespace quorvel::testing {
namespace {

void needsAnAbsentTool() { QUORVEL_MISSING_TOOL("quorvel-absent-tool is not installed"); }

void needsAnAbsentToolUnderCI() {
    ScopedEnvironment ci("CI", "true");
    needsAnAbsentTool();
}

TEST(MissingTool, UnderCIAMissingToolFailsTheTestAndNamesTheTool) {
    EXPECT_FATAL_FAILURE(needsAnAbsentToolUnderCI(), "quorvel-absent-tool is not installed (CI is set");
}

TEST(MissingTool, OnlyACIValueThatMeansYesTurnsSkipsIntoFailures) {
    const struct {
        std::optional<std::string> value;
        bool fails;
    } cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"false", false}, {"true", true}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        ScopedEnvironment ci("CI", c.value);
        EXPECT_EQ(missingToolsFail(), c.fails) << (c.value ? "CI=" + *c.value : "CI unset");
    }
}

} // namespace
} // namespace quorvel::testing
