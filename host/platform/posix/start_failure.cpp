/*
 * Builds one line for stderr, adding a hint when neither display variable has a value, and returns
 * 1 as the exit code.
 */
#include "../start_failure.h"

#include <cstdio>

#include "../environment.h"

namespace quorvel::platform {
namespace {

bool isSet(const char* name) {
    auto value = environmentVariable(name);
    // A variable that is set but empty counts as not set.
    return value && !value->empty();
}

} // namespace

int reportStartFailure(const std::string& line) {
    std::string text = "quorvel: " + line;
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        text += " (no display: DISPLAY and WAYLAND_DISPLAY are not set, so no window can open)";
    }
    text.push_back('\n');
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    return 1;
}

} // namespace quorvel::platform
