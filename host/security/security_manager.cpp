/*
 * Guards the local service with a PIN: keys derived from the PIN and from a recovery code are
 * compared with stored ones, and the record holding them is saved encrypted. newSecurityManager
 * starts the flow: it decrypts and checks the stored record and hands it to adoptStoredRecord, or
 * tries migrateLegacyPIN when the file does not exist. After that setup, verify, recover, disable
 * and lock change the state in memory, and requireUnlockedSecurity turns it into an HTTP refusal.
 * That state sits behind one non-recursive mutex, so methods whose names end in Locked expect the
 * caller to hold it and must not take it again.
 */
#include "security_manager.h"

#include <nlohmann/json.hpp>

#include "../platform/durable_file.h"
#include "../platform/random.h"
#include "../storage/protected_file.h"
#include "../text.h"
#include "secret_codes.h"

namespace quorvel {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kRecordVersion = 1;
constexpr std::size_t kSaltBytes = 16;
// 15 bytes are 120 bits, which Base32 splits into exactly 24 five-bit characters with none left
// over; formatRecoveryCode needs those 24 for its four groups of six.
constexpr std::size_t kRecoveryCodeBytes = 15;
constexpr int kFailuresBeforeBlock = 5;
constexpr int kFailuresBeforeLongBlock = 10;
constexpr std::chrono::seconds kShortBlock{30};
constexpr std::chrono::seconds kLongBlock{300};

const char kDamaged[] = "security settings are damaged";

// Borrows the bytes without copying, so the view must not outlive the container behind it.
std::string_view bytesView(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A member that must be a string when present; null reads as empty, as a missing member does.
bool readTextMember(const nlohmann::json& object, const char* name, std::string& into) {
    const auto member = object.find(name);
    if (member == object.end() || member->is_null()) return true;
    if (!member->is_string()) return false;
    into = member->get<std::string>();
    return true;
}

// A salt and the key derived with it: both set, the salt non-empty Base64 and the key 32 bytes,
// or the key empty (nothing set up).
bool validSecretPair(const std::string& salt, const std::string& key) {
    // An empty key passes whatever the salt holds, because a salt without a key is never used for
    // a comparison.
    if (key.empty()) return true;
    const auto saltBytes = decodeBase64NoPadding(salt);
    const auto keyBytes = decodeBase64NoPadding(key);
    return saltBytes && !saltBytes->empty() && keyBytes && keyBytes->size() == std::tuple_size_v<platform::DerivedKey>;
}

// Text that does not decode becomes empty. After decodeSecurityRecord this can only happen to a
// salt whose key is empty.
std::vector<std::uint8_t> decodedOrEmpty(const std::string& text) {
    return decodeBase64NoPadding(text).value_or(std::vector<std::uint8_t>{});
}

std::string recoveryFileText(const std::string& formattedCode) {
    return "Quorvel recovery code. Store it securely and delete this file after copying it:\r\n\r\n" + formattedCode +
           "\r\n";
}

} // namespace

std::string encodeSecurityRecord(const SecurityRecord& record) {
    // ordered_json keeps the members as listed; plain json would sort them by name and put version
    // last.
    const nlohmann::ordered_json json{
        {"version", record.version},
        {"pin_salt", record.pinSalt},
        {"pin_verifier", record.pinVerifier},
        {"recovery_salt", record.recoverySalt},
        {"recovery_hash", record.recoveryHash},
    };
    return json.dump();
}

Result<SecurityRecord> decodeSecurityRecord(std::string_view json) {
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // reports as damage.
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return fail(kDamaged);
    const auto version = parsed.find("version");
    // Only an integer passes: 1 is accepted, while 1.0, "1" and 2 are refused.
    if (version == parsed.end() || !version->is_number_integer() || version->get<std::int64_t>() != kRecordVersion) {
        return fail(kDamaged);
    }
    // version keeps its default of 1, the one value that gets past the test above.
    SecurityRecord record;
    // Missing members stay empty, so {"version":1} decodes to a valid record with no PIN and no
    // recovery code.
    if (!readTextMember(parsed, "pin_salt", record.pinSalt) ||
        !readTextMember(parsed, "pin_verifier", record.pinVerifier) ||
        !readTextMember(parsed, "recovery_salt", record.recoverySalt) ||
        !readTextMember(parsed, "recovery_hash", record.recoveryHash)) {
        return fail(kDamaged);
    }
    // A verifier that can never match would lock the user out for good; treat it as damage.
    if (!validSecretPair(record.pinSalt, record.pinVerifier) ||
        !validSecretPair(record.recoverySalt, record.recoveryHash)) {
        return fail(kDamaged);
    }
    return record;
}

// The record does not note the iteration count, so changing kSecretIterations would stop every PIN
// and recovery code already stored from matching.
Result<platform::DerivedKey> deriveSecret(std::string_view secret, std::span<const std::uint8_t> salt) {
    return platform::pbkdf2HmacSha256(secret, salt, kSecretIterations);
}

SecurityManager::SecurityManager(std::filesystem::path recordPath, Clock clock)
    : path_(std::move(recordPath)), clock_(std::move(clock)) {}

// Decodes once so that verify and recover can work on bytes, and keeps the texts because
// storeLocked writes them back. The record is moved last, since the lines before still read it.
SecurityManager::Secrets SecurityManager::decodeSecrets(SecurityRecord record) {
    Secrets secrets;
    secrets.pinSalt = decodedOrEmpty(record.pinSalt);
    secrets.pinVerifier = decodedOrEmpty(record.pinVerifier);
    secrets.recoverySalt = decodedOrEmpty(record.recoverySalt);
    secrets.recoveryHash = decodedOrEmpty(record.recoveryHash);
    secrets.record = std::move(record);
    return secrets;
}

SteadyClock::time_point SecurityManager::now() const { return clock_ ? clock_() : SteadyClock::now(); }

std::int64_t SecurityManager::secondsLeftLocked(SteadyClock::time_point at) const {
    // With 29.5 s left the result is 30, with 29.4 s it is 29. A block that has run out gives 0
    // even though blockedUntil_ still holds its time.
    if (!blockedUntil_ || *blockedUntil_ <= at) return 0;
    // Nearest whole second, halves rounded up.
    return std::chrono::duration_cast<std::chrono::seconds>(*blockedUntil_ - at + std::chrono::milliseconds(500)).count();
}

// Returns to the state without a PIN, in memory only; recover and disable delete the file
// themselves.
void SecurityManager::clearLocked() {
    secrets_ = Secrets{};
    unlocked_ = true;
    failures_ = 0;
    blockedUntil_.reset();
}

// Saves what secrets_.record holds at this moment, so setup has to replace secrets_ before calling
// it.
Status SecurityManager::storeLocked() const {
    auto body = protectUserData(encodeSecurityRecord(secrets_.record));
    if (!body) return std::unexpected(body.error());
    return atomicWriteFile(path_, *body, kPrivateFile);
}

bool SecurityManager::enabled() const {
    std::lock_guard lock(mutex_);
    return !secrets_.pinVerifier.empty();
}

bool SecurityManager::isUnlocked() const {
    std::lock_guard lock(mutex_);
    return unlocked_;
}

void SecurityManager::lock() {
    std::lock_guard lock(mutex_);
    if (!secrets_.pinVerifier.empty()) unlocked_ = false;
}

SecurityStatus SecurityManager::status() const {
    std::lock_guard lock(mutex_);
    // All four values are read under one lock, so they describe the same moment.
    return SecurityStatus{
        .enabled = !secrets_.pinVerifier.empty(),
        .unlocked = unlocked_,
        .failedAttempts = failures_,
        .retryAfter = secondsLeftLocked(now()),
    };
}

Result<std::string> SecurityManager::setup(std::string_view pin) {
    if (auto valid = validatePIN(pin); !valid) return std::unexpected(valid.error());
    auto pinSalt = platform::randomBytes(kSaltBytes);
    if (!pinSalt) return std::unexpected(pinSalt.error());
    auto codeBytes = platform::randomBytes(kRecoveryCodeBytes);
    if (!codeBytes) return std::unexpected(codeBytes.error());
    auto recoverySalt = platform::randomBytes(kSaltBytes);
    if (!recoverySalt) return std::unexpected(recoverySalt.error());
    const std::string code = encodeBase32NoPadding(*codeBytes);

    std::lock_guard lock(mutex_);
    const auto pinKey = deriveSecret(pin, *pinSalt);
    if (!pinKey) return std::unexpected(pinKey.error());
    // The code takes the same path through normalizeRecovery as the text typed into recover, so
    // both derive the same key with or without hyphens.
    const auto recoveryKey = deriveSecret(normalizeRecovery(code), *recoverySalt);
    if (!recoveryKey) return std::unexpected(recoveryKey.error());

    // Every step that can fail before this point returns without touching secrets_, so a rejected
    // PIN, missing random bytes or a failed derivation leaves the earlier PIN in force.
    secrets_ = decodeSecrets(SecurityRecord{
        .version = kRecordVersion,
        .pinSalt = encodeBase64NoPadding(*pinSalt),
        .pinVerifier = encodeBase64NoPadding(*pinKey),
        .recoverySalt = encodeBase64NoPadding(*recoverySalt),
        .recoveryHash = encodeBase64NoPadding(*recoveryKey),
    });
    unlocked_ = true;
    failures_ = 0;
    if (auto stored = storeLocked(); !stored) return std::unexpected(stored.error());
    // Only the salted key of the code is kept, so it cannot be shown again after this return.
    return formatRecoveryCode(code);
}

Result<UnlockAnswer> SecurityManager::verify(std::string_view pin) {
    std::lock_guard lock(mutex_);
    if (secrets_.pinVerifier.empty()) {
        unlocked_ = true;
        return UnlockAnswer{.accepted = true};
    }
    // Returns before the costly derivation and before the counter, so attempts during a block
    // neither lengthen it nor raise failures_.
    if (const auto at = now(); blockedUntil_ && at < *blockedUntil_) {
        return UnlockAnswer{.accepted = false, .retryAfter = secondsLeftLocked(at)};
    }
    // The mutex stays held during the derivation. Otherwise several attempts at once could all
    // pass the block test before any of them was counted.
    const auto key = deriveSecret(pin, secrets_.pinSalt);
    // A failed derivation says nothing about the PIN, so it is returned as an error and not
    // counted.
    if (!key) return std::unexpected(key.error());
    if (constantTimeEquals(bytesView(*key), bytesView(secrets_.pinVerifier))) {
        unlocked_ = true;
        failures_ = 0;
        return UnlockAnswer{.accepted = true};
    }
    // The count survives the end of a block; a correct PIN resets it. After the 5th failure and
    // its 30 s, a 6th wrong PIN blocks for 30 s again at once, and the 10th brings 300 s.
    ++failures_;
    if (failures_ < kFailuresBeforeBlock) return UnlockAnswer{.accepted = false};
    const auto block = failures_ >= kFailuresBeforeLongBlock ? kLongBlock : kShortBlock;
    // The time is read again so that the block runs from the end of the derivation, not from its
    // start.
    blockedUntil_ = now() + block;
    return UnlockAnswer{.accepted = false, .retryAfter = block.count()};
}

Result<bool> SecurityManager::recover(std::string_view code) {
    std::lock_guard lock(mutex_);
    // false means no recovery code is set up or the code is wrong; an error means the key could
    // not be derived.
    if (secrets_.recoveryHash.empty()) return false;
    const auto key = deriveSecret(normalizeRecovery(code), secrets_.recoverySalt);
    if (!key) return std::unexpected(key.error());
    if (!constantTimeEquals(bytesView(*key), bytesView(secrets_.recoveryHash))) return false;
    clearLocked();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    return true;
}

Status SecurityManager::disable() {
    std::lock_guard lock(mutex_);
    clearLocked();
    std::error_code error;
    std::filesystem::remove(path_, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return std::unexpected(Error("remove " + pathToUtf8(path_), error));
    }
    return {};
}

// Expects a record that decodeSecurityRecord has accepted: a verifier that is not valid Base64
// would decode to nothing here and count as no PIN.
void SecurityManager::adoptStoredRecord(SecurityRecord record) {
    std::lock_guard lock(mutex_);
    secrets_ = decodeSecrets(std::move(record));
    unlocked_ = secrets_.pinVerifier.empty();
}

Result<std::optional<std::string>> migrateLegacyPIN(SecurityManager& manager, const std::filesystem::path& dataDir) {
    const auto statePath = dataDir / "state.json";
    const auto stored = readProtectedJSON(statePath);
    // A state file that cannot be read or parsed, or that lacks the member, means nothing to
    // migrate, so the start goes on without a PIN.
    if (!stored) return std::nullopt;
    auto document = nlohmann::json::parse(*stored, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    const auto settings = document.find("settings");
    if (settings == document.end() || !settings->is_object()) return std::nullopt;
    const auto legacy = settings->find("securityPinV130");
    if (legacy == settings->end() || !legacy->is_string() || legacy->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    const auto pinBytes = decodeBase64Padded(legacy->get_ref<const std::string&>());
    if (!pinBytes) return std::nullopt;

    // setup saves the new record before the old member is erased, so if that save fails state.json
    // still holds the PIN.
    auto code = manager.setup(bytesView(*pinBytes));
    if (!code) return std::unexpected(code.error());
    // settings is an iterator into document, so the erase changes the text dumped next.
    settings->erase("securityPinV130");
    // The replace handler writes U+FFFD for invalid UTF-8, where the default would throw.
    const std::string rewritten = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto written = atomicWriteStateFile(statePath, rewritten, kPrivateFile); !written) {
        return std::unexpected(written.error());
    }
    // setup leaves the lock open; closing it makes a migrated PIN behave like one loaded from
    // disk.
    manager.lock();
    return std::optional<std::string>(std::move(*code));
}

Result<std::shared_ptr<SecurityManager>> newSecurityManager(const std::filesystem::path& dataDir,
                                                           SecurityManager::Clock clock) {
    auto manager = std::make_shared<SecurityManager>(dataDir / kSecurityFileName, std::move(clock));
    const auto content = platform::readWholeFile(dataDir / kSecurityFileName);
    // Only a file that does not exist leads to migration. Any other read error is returned below,
    // so an unreadable record is not taken for an absent PIN.
    if (!content && content.error().isNotFound()) {
        auto code = migrateLegacyPIN(*manager, dataDir);
        if (!code) return std::unexpected(code.error());
        // code is the Result and *code the optional inside it, empty when nothing was migrated;
        // then no recovery file is written.
        if (*code) (void)atomicWriteFile(dataDir / kRecoveryCodeFileName, recoveryFileText(**code), kPrivateFile);
        return manager;
    }
    if (!content) return std::unexpected(content.error());
    const auto plain = unprotectUserData(*content);
    if (!plain) return fail(kDamaged);
    auto record = decodeSecurityRecord(*plain);
    if (!record) return std::unexpected(record.error());
    manager->adoptStoredRecord(std::move(*record));
    return manager;
}

bool requireUnlockedSecurity(Exchange& exchange, const LocalAPI& api) {
    // A manager without a PIN is always unlocked, so this one test also lets requests through when
    // no PIN is set.
    if (!api.Security || api.Security->isUnlocked()) return false;
    exchange.response.status = 423;
    exchange.response.set_content("{\"ok\":false,\"locked\":true,\"error\":\"PIN required\"}\n",
                                  "application/json; charset=utf-8");
    return true;
}

} // namespace quorvel
