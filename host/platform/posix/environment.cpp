/*
 * Answers questions about the running process from its environment, its process id and /proc.
 */
#include "../environment.h"

#include <cstdlib>
#include <unistd.h>

namespace quorvel::platform {

// A variable that is set but empty gives an empty string, not nullopt; callers test for both.
std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

unsigned long currentProcessId() { return static_cast<unsigned long>(::getpid()); }

Result<std::filesystem::path> executablePath() {
    std::error_code error;
    // The kernel keeps this link to the running program, whatever name it was started by.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fail("executable path: " + error.message());
    return path;
}

std::filesystem::path temporaryFolder() {
    if (auto folder = environmentVariable("TMPDIR"); folder && !folder->empty()) return *folder;
    return "/tmp";
}

} // namespace quorvel::platform
