/*
 * Turns the host's wishes for shortcuts, sign-in start, folder display and short messages into
 * calls on the platform layer, and passes that layer's results back to the caller. What is decided
 * here is which executable a shortcut starts and which failures count. The shortcut path runs in a
 * fixed order: choose the target, make the menu link, then try the desktop link and the taskbar
 * copy, which is made from the finished menu link. Nothing is remembered between calls.
 */
#include "shell_integration.h"

#include <vector>

#include "platform/autostart.h"
#include "platform/environment.h"
#include "platform/notifications.h"
#include "platform/open_folder.h"
#include "platform/durable_file.h"
#include "storage/protected_file.h"
#include "text.h"

namespace quorvel {
namespace {

const char kDisplayName[] = "Quorvel";

bool isExistingFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A failed lookup gives false like a missing path does. Links are followed, so a link to a
    // folder is refused and a link to a file is accepted.
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// The taskbar copy is a plain copy of the menu link's bytes; every failure is ignored.
void copyToTaskbar(const std::filesystem::path& menuLink, const std::filesystem::path& taskbarLink) {
    const auto bytes = platform::readWholeFile(menuLink);
    if (!bytes) return;
    std::error_code ignored;
    std::filesystem::create_directories(taskbarLink.parent_path(), ignored);
    (void)atomicWriteFile(taskbarLink, *bytes, kSharedFile);
}

} // namespace

std::optional<std::filesystem::path> preferredShortcutTarget(const std::filesystem::path& dataFolder) {
    const std::filesystem::path name(platform::executableFileName());
    std::vector<std::filesystem::path> candidates{dataFolder / "UserApp" / name, dataFolder / "App" / name};
    // When the running path can't be determined, the search simply goes on with the two candidates
    // under the data folder.
    if (auto running = platform::executablePath()) candidates.push_back(*running);
    for (const auto& candidate : candidates) {
        if (!isExistingFile(candidate)) continue;
        std::error_code error;
        auto absolute = std::filesystem::absolute(candidate, error);
        // If the path can't be made absolute, the candidate is returned as it was built, since it
        // is already known to exist.
        return error ? candidate : absolute;
    }
    return std::nullopt;
}

Status createApplicationShortcuts(const std::filesystem::path& dataFolder, TaskbarCopy taskbar) {
    // Checked before the places are looked up, so a missing executable is the error reported even
    // when the places would fail too. createApplicationShortcutsAt picks the target again for
    // itself.
    if (!preferredShortcutTarget(dataFolder)) return fail("Quorvel executable not found");
    auto places = platform::shortcutPlaces();
    if (!places) return std::unexpected(places.error());
    return createApplicationShortcutsAt(*places, dataFolder, taskbar);
}

Status createApplicationShortcutsAt(const platform::ShortcutPlaces& places, const std::filesystem::path& dataFolder,
                                    TaskbarCopy taskbar) {
    const auto target = preferredShortcutTarget(dataFolder);
    if (!target) return fail("Quorvel executable not found");
    const auto workingFolder = target->parent_path();

    std::error_code error;
    // The link's folder may not exist yet; one that is already there is no error.
    std::filesystem::create_directories(places.menuLink.parent_path(), error);
    if (error) return std::unexpected(Error("mkdir " + pathToUtf8(places.menuLink.parent_path()), error));
    if (auto menu = platform::createShellLink(places.menuLink, *target, workingFolder, kDisplayName); !menu) {
        return std::unexpected(menu.error());
    }
    // From here on failures are dropped: the required menu link exists, so the result is already
    // success.
    if (places.desktopLink) (void)platform::createShellLink(*places.desktopLink, *target, workingFolder, kDisplayName);
    if (taskbar == TaskbarCopy::Create && places.taskbarLink) copyToTaskbar(places.menuLink, *places.taskbarLink);
    return {};
}

Status setAutoStart(bool enabled) {
    // Looked up for both directions, so switching off also fails when the running executable can't
    // be determined.
    auto executable = platform::executablePath();
    if (!executable) return std::unexpected(executable.error());
    return enabled ? platform::enableAutoStart(*executable) : platform::disableAutoStart();
}

Status openSystemPath(const std::filesystem::path& path) { return platform::openFolder(path); }

Status showSystemNotification(const std::string& title, const std::string& message) {
    // Only zero length is refused here; text made of spaces passes, so callers that mind must trim
    // first.
    if (title.empty() || message.empty()) return fail("empty notification");
    return platform::showNotification(title, message, kNotificationTimeLimit);
}

} // namespace quorvel
