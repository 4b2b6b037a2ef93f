// The PIN lock. The PIN itself is never stored: security.dat in the Data folder keeps salted
// PBKDF2 verifiers of the PIN and of the one-time recovery code, encrypted for the current user.
// Whether this run is unlocked lives in memory only, so every start with a PIN set begins locked.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../error.h"
#include "../platform/pbkdf2.h"
#include "../server/http.h"
#include "../server/local_api.h"

namespace quorvel {

inline constexpr std::uint32_t kSecretIterations = 210'000;
inline constexpr const char* kSecurityFileName = "security.dat";
inline constexpr const char* kRecoveryCodeFileName = "PIN-RECOVERY-CODE.txt";

// The stored record, members in file order. The texts are Base64 without padding; an empty
// pinVerifier means no PIN is set.
struct SecurityRecord {
    int version = 1;
    std::string pinSalt;
    std::string pinVerifier;
    std::string recoverySalt;
    std::string recoveryHash;
};

// Compact JSON with the members in record order.
[[nodiscard]] std::string encodeSecurityRecord(const SecurityRecord& record);
// "security settings are damaged" unless the text is an object with version 1 whose salts and
// verifiers, where set, are Base64 of 16 and 32 bytes.
[[nodiscard]] Result<SecurityRecord> decodeSecurityRecord(std::string_view json);

// PBKDF2-HMAC-SHA-256 of the secret's UTF-8 bytes with the salt, 210,000 iterations, 32 bytes.
[[nodiscard]] Result<platform::DerivedKey> deriveSecret(std::string_view secret, std::span<const std::uint8_t> salt);

struct SecurityStatus {
    bool enabled = false;
    bool unlocked = true;
    int failedAttempts = 0;
    std::int64_t retryAfter = 0;  // whole seconds until unlock attempts are taken again
};

struct UnlockAnswer {
    bool accepted = false;
    std::int64_t retryAfter = 0;  // seconds to wait before the next attempt; 0 when none
};

class SecurityManager {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A manager without a PIN, unlocked, whose record lives at `recordPath`. `clock` tells the
    // lock-out the time (the steady clock when empty).
    explicit SecurityManager(std::filesystem::path recordPath, Clock clock = {});

    // Whether a PIN is set.
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool isUnlocked() const;
    // Closes the lock when a PIN is set; does nothing otherwise.
    void lock();
    [[nodiscard]] SecurityStatus status() const;

    // Replaces any PIN with `pin`, unlocks, and stores the record. Returns the new recovery code,
    // formatted. A storage failure is returned, but the new PIN stays in force for this run.
    [[nodiscard]] Result<std::string> setup(std::string_view pin);
    // Unlocks with the PIN. A wrong PIN counts; the 5th to 9th in a row block attempts for 30 s,
    // the 10th and later for 300 s. Attempts during a block are refused uncounted with the time left.
    [[nodiscard]] Result<UnlockAnswer> verify(std::string_view pin);
    // Removes the PIN with the recovery code (any case, hyphens and surrounding spaces ignored).
    // Attempts are neither counted nor blocked.
    [[nodiscard]] Result<bool> recover(std::string_view code);
    // Removes the PIN and deletes security.dat; only a deletion failure other than "not found" is
    // returned (the PIN is gone from memory either way).
    [[nodiscard]] Status disable();

    // Puts a record read from disk in place; the lock closes when it holds a PIN.
    void adoptStoredRecord(SecurityRecord record);

private:
    struct Secrets {
        SecurityRecord record;
        std::vector<std::uint8_t> pinSalt, pinVerifier, recoverySalt, recoveryHash;
    };

    [[nodiscard]] static Secrets decodeSecrets(SecurityRecord record);
    [[nodiscard]] std::chrono::steady_clock::time_point now() const;
    [[nodiscard]] std::int64_t secondsLeftLocked(std::chrono::steady_clock::time_point at) const;
    void clearLocked();
    [[nodiscard]] Status storeLocked() const;

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    Secrets secrets_;
    bool unlocked_ = true;
    int failures_ = 0;
    std::optional<std::chrono::steady_clock::time_point> blockedUntil_;
    Clock clock_;
};

// Opens the PIN record of the Data folder. A missing security.dat runs the migration of a legacy
// PIN from state.json; a damaged, foreign or wrong-version file fails with
// "security settings are damaged" and is left in place.
[[nodiscard]] Result<std::shared_ptr<SecurityManager>> newSecurityManager(const std::filesystem::path& dataDir,
                                                                         SecurityManager::Clock clock = {});

// Moves a PIN that older clients kept in state.json (settings.securityPinV130, padded Base64) into
// the manager: sets it up, rewrites state.json without the member and closes the lock. Returns
// the formatted recovery code, or nullopt when there was nothing to migrate.
[[nodiscard]] Result<std::optional<std::string>> migrateLegacyPIN(SecurityManager& manager,
                                                                  const std::filesystem::path& dataDir);

// The lock gate. While a PIN is set and the lock is closed it answers 423
// {"ok":false,"locked":true,"error":"PIN required"} and returns true: the route must stop.
[[nodiscard]] bool requireUnlockedSecurity(Exchange& exchange, const LocalAPI& api);

} // namespace quorvel
