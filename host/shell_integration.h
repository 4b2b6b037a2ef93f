// What the host asks of the desktop shell: application shortcuts once a PIN is set up, start at
// sign-in, showing a folder, and short system messages for the client's reminders. Everything runs
// with the user's own rights and touches only per-user places; the platform facilities under
// platform/ do the Windows or Linux desktop work.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "error.h"
#include "platform/shortcuts.h"

namespace quorvel {

enum class TaskbarCopy { Skip, Create };

// The program the shortcuts start: <data folder>/UserApp/<executable>, then
// <data folder>/App/<executable>, then the running executable; the first that exists and is not a
// folder, made absolute. nullopt when none exists.
[[nodiscard]] std::optional<std::filesystem::path> preferredShortcutTarget(const std::filesystem::path& dataFolder);

// Menu shortcut (required), desktop shortcut and taskbar copy (both best effort) for the preferred
// target, with the target's folder as working folder. "Quorvel executable not found" without a target.
[[nodiscard]] Status createApplicationShortcuts(const std::filesystem::path& dataFolder, TaskbarCopy taskbar);
// The same into the given places (the user's real places come from platform::shortcutPlaces).
[[nodiscard]] Status createApplicationShortcutsAt(const platform::ShortcutPlaces& places,
                                                  const std::filesystem::path& dataFolder, TaskbarCopy taskbar);

// Registers or removes the running executable for start at sign-in. Removing what is not
// registered succeeds; registering twice leaves one entry.
[[nodiscard]] Status setAutoStart(bool enabled);

// Shows the folder in the file manager without waiting; only a failure to start it is reported.
[[nodiscard]] Status openSystemPath(const std::filesystem::path& path);

// The longest a notification request waits for the system's verdict; the client waits longer.
inline constexpr std::chrono::milliseconds kNotificationTimeLimit{4000};

// "empty notification" when the title or the message is empty; otherwise shows the message and
// returns once it is on screen, or with the reason it is not (at most kNotificationTimeLimit).
[[nodiscard]] Status showSystemNotification(const std::string& title, const std::string& message);

} // namespace quorvel
