/*
 * Registers the program to start at sign-in through a desktop entry in the user's autostart
 * folder. Enabling writes that entry, disabling deletes it, and the query reads it back, so the
 * file itself is the only state. All three get its path from autostartFile, which fails when no
 * base folder can be found.
 */
#include "../autostart.h"

#include <fstream>
#include <sstream>

#include "../../storage/protected_file.h"
#include "../../text.h"
#include "desktop_entry.h"

namespace quorvel::platform {
namespace {

// With XDG_CONFIG_HOME set to /home/a/cfg this gives /home/a/cfg/autostart/quorvel.desktop.
Result<std::filesystem::path> autostartFile() {
    auto config = posix::xdgBaseFolder("XDG_CONFIG_HOME", ".config");
    if (!config) return std::unexpected(config.error());
    return *config / "autostart" / "quorvel.desktop";
}

} // namespace

Status enableAutoStart(const std::filesystem::path& executable) {
    auto file = autostartFile();
    if (!file) return std::unexpected(file.error());
    auto text = posix::desktopEntryText(posix::DesktopEntry{
        .name = "Quorvel",
        .comment = "Quorvel",
        .program = executable,
        .workingFolder = std::nullopt,
        .extraKeys = {{"X-GNOME-Autostart-enabled", "true"}},
    });
    if (!text) return std::unexpected(text.error());
    return atomicWriteFile(*file, *text, 0644);
}

Status disableAutoStart() {
    auto file = autostartFile();
    // Without a home folder nothing can have been registered.
    if (!file) return {};
    std::error_code error;
    std::filesystem::remove(*file, error);
    // An entry that is already gone counts as success, so disabling twice does no harm.
    if (error && error != std::errc::no_such_file_or_directory) {
        return std::unexpected(Error("remove " + pathToUtf8(*file), error));
    }
    return {};
}

Result<std::optional<std::string>> autoStartCommand() {
    auto file = autostartFile();
    if (!file) return std::optional<std::string>();
    std::ifstream stream(*file, std::ios::binary);
    if (!stream) {
        // A file that does not exist means "not registered"; one that exists but cannot be opened,
        // or whose existence cannot be determined, is an error.
        std::error_code error;
        if (!std::filesystem::exists(*file, error) && !error) return std::optional<std::string>();
        return fail("read " + pathToUtf8(*file) + ": cannot open");
    }
    std::ostringstream text;
    text << stream.rdbuf();
    // The desktop's own switches: a hidden entry, or one GNOME was told not to start, runs nothing.
    const std::string entry = text.str();
    if (posix::desktopEntryValue(entry, "Hidden") == "true") return std::optional<std::string>();
    if (posix::desktopEntryValue(entry, "X-GNOME-Autostart-enabled") == "false") return std::optional<std::string>();
    // Only the key-file escaping is undone, so the command keeps its Exec quoting: /opt/q comes
    // back with its double quotes. An entry without an Exec line gives nullopt.
    return posix::desktopEntryValue(entry, "Exec");
}

// Linux has no registry; the call succeeds and ignores its arguments.
Status setCurrentUserRegistryString(const std::string&, const std::string&, const std::string&) { return {}; }

} // namespace quorvel::platform
