// This device's side of sync through a shared folder: the sync configuration (kept encrypted in
// Data/sync.json, outside the state document and its backups), publishing this device's file and
// reading the other devices' files. The host never merges: the page merges the payloads into its
// document and saves through /api/state (docs/sync.md). Every operation runs under the store's lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../error.h"
#include "device_file.h"

namespace quorvel::sync {

// Failures of the store's own checks (device-file failures are in device_file.h).
inline constexpr std::string_view kNotConfigured{"sync not configured"};
inline constexpr std::string_view kFolderNotFound{"sync folder not found"};
inline constexpr std::string_view kWeakPassphrase{"passphrase too short"};
inline constexpr std::string_view kInvalidDeviceName{"invalid device name"};
inline constexpr std::string_view kFolderUnavailable{"sync folder unavailable"};

inline constexpr std::size_t kMinimumPassphraseLength = 8;  // characters
inline constexpr std::size_t kMaximumPassphraseBytes = 1024;
inline constexpr std::size_t kMaximumDeviceNameLength = 60;  // characters
// A device file larger than this is not read (a document is at most 20 MiB, its metadata less).
inline constexpr std::uintmax_t kMaximumDeviceFileSize = 64u << 20;

struct SyncOptions {
    std::uint32_t iterations = kSyncIterations;
};

// Another device as last seen in the folder.
struct PeerDevice {
    std::string deviceId;
    std::string name;             // empty until its file was read once
    std::int64_t sequence = 0;
    std::string publishedAt;      // its own clock, RFC 3339 UTC
};

struct SyncStatus {
    bool configured = false;
    std::string folder;
    std::string deviceId;
    std::string deviceName;
    std::int64_t sequence = 0;
    std::string publishedAt;
    std::vector<PeerDevice> devices;
};

// A device file that could not be used, and why (one of the failure messages).
struct PeerFailure {
    std::string deviceId;
    Error error;
};

struct ConfigureResult {
    std::string deviceId;
    std::vector<PeerDevice> opened;
    std::vector<PeerFailure> unreadable;
};

struct PublishResult {
    std::string deviceId;
    std::int64_t sequence = 0;
    std::string publishedAt;
    // The device's id was already publishing a history this device never wrote (a copied data
    // folder): this device took a new id before publishing.
    bool deviceIdChanged = false;
};

struct PeerPayload {
    PeerDevice device;
    nlohmann::json payload;
};

// This device's own last published file: the page's baseline after a restart.
struct OwnResult {
    std::string deviceId;
    bool deviceIdChanged = false;
    std::int64_t sequence = 0;
    std::optional<nlohmann::json> payload;  // none when this id never published
};

struct ReadResult {
    std::string deviceId;
    bool deviceIdChanged = false;
    std::vector<PeerPayload> peers;
    std::vector<PeerFailure> failures;
};

class SyncStore {
public:
    explicit SyncStore(std::filesystem::path dataDir, SyncOptions options = {});

    [[nodiscard]] Result<SyncStatus> status();

    // Sets up sync in `folder` (an existing folder; "Quorvel" is made inside it). Derives the key of
    // every salt found in the folder's device files and tries each file: when there are files and
    // none opens because the passphrase differs, fails with "wrong passphrase" and changes nothing.
    // Joins the folder's salt when a file opened, else makes a new one. Configuring the same folder
    // again keeps the device id and its history (a passphrase entered again).
    [[nodiscard]] Result<ConfigureResult> configure(const std::filesystem::path& folder, std::string_view passphrase,
                                                    std::string_view deviceName);

    // Writes `payload` (a JSON object) as this device's next file, atomically.
    [[nodiscard]] Result<PublishResult> publish(const nlohmann::json& payload);

    // The payloads of the other devices whose sequence is above what `known` lists for them (every
    // device when it lists none); files that cannot be used are listed as failures, never returned.
    [[nodiscard]] Result<ReadResult> readPeers(const std::map<std::string, std::int64_t>& known);

    // The payload this device last published under its current id (after the copied-folder check),
    // so a restarted page stamps against what the others already have.
    [[nodiscard]] Result<OwnResult> readOwn();

    // Forgets the configuration and every key; this device's file stays in the folder.
    [[nodiscard]] Status disconnect();

private:
    struct Config;
    struct SeenFile {
        std::string fingerprint;
        PeerDevice device;
    };

    [[nodiscard]] Result<std::optional<Config>> loadConfig() const;
    [[nodiscard]] Status saveConfig(const Config& config) const;
    [[nodiscard]] Result<bool> renewCopiedDevice(Config& config);
    // The configuration for work in the folder: "not configured" without one; with `folderNeeded`,
    // "folder unavailable" when the folder is gone. The copied-folder check is done (`renewed`).
    struct Opened;
    [[nodiscard]] Result<Opened> openConfigured(bool folderNeeded);
    [[nodiscard]] std::filesystem::path configPath() const;

    std::filesystem::path dataDir_;
    SyncOptions options_;
    std::mutex mutex_;
    // Peer files already opened, by path: an unchanged file is not decrypted again.
    std::map<std::filesystem::path, SeenFile> seen_;
};

} // namespace quorvel::sync
