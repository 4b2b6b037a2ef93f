// Encryption of user data for the current user account, so that a file copied to another account
// or machine cannot be read there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "../error.h"

namespace quorvel::platform {

// Encrypts and authenticates `plain` for the current user.
// Windows: CryptProtectData with CRYPTPROTECT_UI_FORBIDDEN only (bound to the user, not the machine).
// POSIX: AES-256-GCM with a fresh random 12-byte nonce per call and the per-user key of
// userKeyFile(), which is created (0600, in a 0700 folder) on first use.
[[nodiscard]] Result<std::string> protectForCurrentUser(std::string_view plain);

// Reverses protectForCurrentUser. A blob made for another user or machine, or damaged in any byte,
// fails: unauthenticated bytes are never returned. Never creates a key.
[[nodiscard]] Result<std::string> unprotectForCurrentUser(std::string_view blob);

// POSIX: $XDG_CONFIG_HOME/quorvel/user.key (when set and absolute), else ~/.config/quorvel/user.key.
// Windows: nullopt, the system keeps the user's key.
[[nodiscard]] std::optional<std::filesystem::path> userKeyFile();

} // namespace quorvel::platform
