// Test helpers for code that reads the environment or starts desktop programs: environment
// variables changed for one test and restored afterwards, and stand-in programs that record the
// arguments they were started with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/environment.h"
#include "support/temp_folder.h"

namespace quorvel::testing {

inline constexpr bool kWindowsHost = std::filesystem::path::preferred_separator == L'\\';

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

    void set(const std::string& name, const std::string& value) {
        remember(name);
        apply(name, value);
    }
    void unset(const std::string& name) {
        remember(name);
        apply(name, std::nullopt);
    }

private:
    void remember(const std::string& name) { saved_.emplace_back(name, platform::environmentVariable(name)); }

    static void apply(const std::string& name, const std::optional<std::string>& value) {
        // putenv keeps the very string it is given, so every one lives until the process ends.
        static std::list<std::string> kept;
        if (value) {
            kept.push_back(name + "=" + *value);
        } else {
            kept.push_back(kWindowsHost ? name + "=" : name);
        }
        ::putenv(kept.back().data());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A folder of stand-in programs: each writes its arguments, one a line, to <name>.args when run.
class FakePrograms {
public:
    // Adds a program that records its arguments and exits with `exitCode`.
    void add(const std::string& name, int exitCode = 0) {
        const auto script = folder_.path() / name;
        const auto log = argumentsFile(name);
        writeFile(script, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '" + log.string() +
                              ".tmp'\nmv '" + log.string() + ".tmp' '" + log.string() + "'\nexit " +
                              std::to_string(exitCode) + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path(); }

    // The arguments of the program's last run, waiting up to 10 s for it to have run.
    [[nodiscard]] std::optional<std::vector<std::string>> waitForArguments(const std::string& name) const {
        const auto log = argumentsFile(name);
        for (int attempt = 0; attempt < 400 && !std::filesystem::exists(log); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (!std::filesystem::exists(log)) return std::nullopt;
        std::vector<std::string> arguments;
        const std::string text = readFile(log);
        std::size_t begin = 0;
        while (begin < text.size()) {
            const auto end = text.find('\n', begin);
            arguments.push_back(text.substr(begin, end - begin));
            begin = end == std::string::npos ? text.size() : end + 1;
        }
        return arguments;
    }

    [[nodiscard]] bool ran(const std::string& name) const { return std::filesystem::exists(argumentsFile(name)); }

private:
    [[nodiscard]] std::filesystem::path argumentsFile(const std::string& name) const {
        return folder_.path() / (name + ".args");
    }

    TempFolder folder_;
};

// Every regular file below `folder`, relative to it, in generic form and sorted.
inline std::vector<std::string> filesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace quorvel::testing
