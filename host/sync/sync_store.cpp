/*
 * Keeps this installation's part in a shared sync folder: its identity, the derived keys and what
 * it last saw of other devices. Each public call takes the mutex, loads the configuration from
 * disk, works on that copy and saves it if it changed; the private helpers do not lock and rely on
 * their caller. configure has to come first, as it derives the keys from the passphrase, which
 * itself is not stored. publish writes this device's one file, and readPeers opens the files of
 * the others. Before either runs, openConfigured checks that the device's own file is still its
 * own and takes a new id if it is not.
 */
#include "sync_store.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "../feedback/utc_time.h"
#include "../platform/durable_file.h"
#include "../platform/random.h"
#include "../storage/protected_file.h"
#include "../text.h"

namespace quorvel::sync {

// Loaded and saved as a whole. It holds derived keys instead of the passphrase, so a salt that is
// not among `keys` can be opened only after configuring again. `publishKey` has to be in `keys`
// too, because readOwn looks there for the key of this device's file.
struct SyncStore::Config {
    std::string folder;  // UTF-8, the folder the user chose; the files live in its "Quorvel"
    std::string deviceId;
    std::string deviceName;
    SyncKey publishKey;
    std::vector<SyncKey> keys;  // every key known for the folder, publishKey among them
    // Number of the last publish, 0 before the first. It belongs to `deviceId` and starts again
    // only together with a new id, since others compare it to decide what is new.
    std::int64_t sequence = 0;
    std::string publishedAt;
    // Fingerprints of this device's file: the last one known written, and one being written. Any
    // other file under this device's name was written by another installation.
    std::string confirmedFingerprint;
    std::string pendingFingerprint;
    // What was last read from each peer, without payloads. An entry stays when the peer's file
    // disappears and goes when the folder is configured again.
    std::map<std::string, PeerDevice> peers;
};

namespace {

constexpr std::string_view kConfigFile{"sync.json"};
// A stored configuration with another version is treated as none, so raising this number makes
// installations set sync up again.
constexpr int kConfigVersion = 1;
// Distinct salts tried when configuring; more in one folder is not a real setup.
constexpr std::size_t kMaximumSalts = 16;

template <std::size_t Size>
std::string hexOf(const std::array<std::uint8_t, Size>& bytes) {
    return lowerHex(bytes);
}

template <std::size_t Size>
bool fromHex(std::string_view text, std::array<std::uint8_t, Size>& into) {
    // The exact length is checked first, which keeps the indexes below in range. Only lowercase
    // digits are taken: "0a" gives 0 * 16 + 10 = 10, "0A" is refused. On failure `into` may be
    // partly filled, so callers must drop it.
    if (text.size() != Size * 2) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t index = 0; index < Size; ++index) {
        const int high = digit(text[2 * index]);
        const int low = digit(text[2 * index + 1]);
        if (high < 0 || low < 0) return false;
        into[index] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

nlohmann::json keyToJSON(const SyncKey& key) {
    return {{"salt", hexOf(key.salt)}, {"iterations", key.iterations}, {"key", hexOf(key.key)}};
}

// All or nothing: a missing or malformed member gives nullopt, never a half-filled key.
std::optional<SyncKey> keyFromJSON(const nlohmann::json& value) {
    SyncKey key;
    if (!value.is_object() || !value.contains("iterations") || !value["iterations"].is_number_unsigned()) return std::nullopt;
    key.iterations = value["iterations"].get<std::uint32_t>();
    if (!value.contains("salt") || !value["salt"].is_string() || !fromHex(value["salt"].get<std::string>(), key.salt)) {
        return std::nullopt;
    }
    if (!value.contains("key") || !value["key"].is_string() || !fromHex(value["key"].get<std::string>(), key.key)) {
        return std::nullopt;
    }
    return key;
}

std::string text(std::string_view message) { return std::string(message); }

std::string nowText() {
    return formatRFC3339Nano(std::chrono::floor<std::chrono::milliseconds>(currentInstant()));
}

// Sixteen random bytes make the 32 lowercase hex digits isDeviceFileName asks for; an id of
// another form would give a file that the other devices pass over.
Result<std::string> newDeviceId() {
    auto bytes = platform::randomBytes(16);
    if (!bytes) return std::unexpected(bytes.error());
    return lowerHex(*bytes);
}

// Names the folder without creating it; only configure does that.
std::filesystem::path filesFolder(const std::string& folder) { return pathFromUtf8(folder) / "Quorvel"; }

std::filesystem::path deviceFile(const std::string& folder, const std::string& deviceId) {
    return filesFolder(folder) / pathFromUtf8(deviceId + std::string(kDeviceFileExtension));
}

// A key fits a file only when salt and iterations both match. The passphrase is not compared: a
// key from another passphrase with the same salt is found here and then refused by its key check.
// The pointer leads into `keys` and is invalid once that vector grows.
const SyncKey* keyFor(const std::vector<SyncKey>& keys, const DeviceFileHeader& header) {
    for (const auto& key : keys) {
        if (key.salt == header.salt && key.iterations == header.iterations) return &key;
    }
    return nullptr;
}

// One device file of the folder as read from the disk.
struct FolderFile {
    // Taken from the file name; decodeRecord later checks that the encrypted record names the same
    // device.
    std::string deviceId;
    std::filesystem::path path;
    // A failed read is kept with its file, so one bad file is reported without hiding the others.
    Result<std::string> bytes;
};

// The device files of the folder, except this device's own; a missing folder has none.
Result<std::vector<FolderFile>> deviceFilesIn(const std::filesystem::path& folder, const std::string& ownId) {
    std::vector<FolderFile> files;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        // A missing folder is simply an empty one; other errors, such as denied access, must not
        // look like "no devices".
        if (error == std::errc::no_such_file_or_directory) return files;
        return std::unexpected(Error::wrap(kFolderUnavailable, Error("open " + pathToUtf8(folder), error)));
    }
    for (std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) break;
        const std::string name = pathToUtf8(entries->path().filename());
        // Also passes over the temporary files of atomic writes still under way.
        if (!isDeviceFileName(name)) continue;
        std::string id = name.substr(0, name.size() - kDeviceFileExtension.size());
        if (id == ownId) continue;
        auto facts = platform::fileFacts(entries->path());
        if (!facts || facts->isFolder) continue;
        // Starts as damaged and is replaced only when the size is within the limit, so an
        // oversized file is reported without being read into memory.
        Result<std::string> bytes = fail(text(kDamagedFile));
        if (facts->size <= kMaximumDeviceFileSize) bytes = platform::readWholeFile(entries->path());
        files.push_back({std::move(id), entries->path(), std::move(bytes)});
    }
    // Directory order is unspecified. A fixed order makes results repeatable and, when a folder
    // has more salts than configure tries, makes it pick the same ones each time.
    std::sort(files.begin(), files.end(), [](const auto& left, const auto& right) { return left.deviceId < right.deviceId; });
    return files;
}

// The record inside a device file; anything not of its shape, or of another device's name, is damaged.
Result<PeerPayload> decodeRecord(std::string_view plain, const std::string& expectedId) {
    auto record = nlohmann::json::parse(plain, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return fail(text(kDamagedFile));
    const auto id = record.find("deviceId");
    const auto name = record.find("deviceName");
    const auto sequence = record.find("sequence");
    const auto publishedAt = record.find("publishedAt");
    const auto payload = record.find("payload");
    // Each end() test precedes the access it guards. The id must equal the one in the file name,
    // so a file renamed to another device's name is refused even though its encryption is intact.
    if (id == record.end() || !id->is_string() || id->get<std::string>() != expectedId || name == record.end() ||
        !name->is_string() || sequence == record.end() || !sequence->is_number_integer() ||
        publishedAt == record.end() || !publishedAt->is_string() || payload == record.end() || !payload->is_object()) {
        return fail(text(kDamagedFile));
    }
    PeerPayload peer;
    peer.device = {expectedId, name->get<std::string>(), sequence->get<std::int64_t>(), publishedAt->get<std::string>()};
    peer.payload = std::move(*payload);
    return peer;
}

// Opens one file with the keys known; the failure messages of device_file.h otherwise.
Result<PeerPayload> openPeer(const FolderFile& file, const std::vector<SyncKey>& keys, DeviceFileHeader* headerOut) {
    if (!file.bytes) {
        // Damaged here means too large and is passed on as it is; any other read error counts as
        // the folder being unavailable.
        if (file.bytes.error().is(kDamagedFile)) return std::unexpected(file.bytes.error());
        return fail(kFolderUnavailable, file.bytes.error());
    }
    auto header = readDeviceFileHeader(*file.bytes);
    if (!header) return std::unexpected(header.error());
    // Filled as soon as the header is valid, before the key is looked up; after a success callers
    // use it to find which key opened the file.
    if (headerOut != nullptr) *headerOut = *header;
    const SyncKey* key = keyFor(keys, *header);
    // The file uses a salt this installation has no key for, for instance one from a device that
    // joined later with its own salt. Configuring again with the passphrase derives that key.
    if (key == nullptr) return fail(text(kPassphraseNeeded));
    auto plain = openDeviceFile(*file.bytes, *header, key->key);
    if (!plain) return std::unexpected(plain.error());
    return decodeRecord(*plain, file.deviceId);
}

Status validateName(std::string_view name) {
    // Counted in code points, so a Cyrillic letter of two UTF-8 bytes counts once.
    if (name.empty() || codePointCount(name) > kMaximumDeviceNameLength) return fail(text(kInvalidDeviceName));
    // Checking bytes is enough for control characters, because the bytes of a multi-byte UTF-8
    // character are all 0x80 or above. As signed values they would fall below 0x20 and be refused.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return fail(text(kInvalidDeviceName));
    }
    return {};
}

} // namespace

SyncStore::SyncStore(std::filesystem::path dataDir, SyncOptions options)
    : dataDir_(std::move(dataDir)), options_(options) {}

std::filesystem::path SyncStore::configPath() const { return dataDir_ / pathFromUtf8(kConfigFile); }

// Has three outcomes: a configuration, an empty optional when sync has to be set up anew, and an
// error when the file may be fine but could not be read. Callers must keep the last two apart, or
// a passing read error would look like sync never set up.
Result<std::optional<SyncStore::Config>> SyncStore::loadConfig() const {
    auto bytes = readProtectedJSON(configPath());
    if (!bytes) {
        // A configuration that cannot be read (another user's or machine's copy) is no configuration:
        // this installation sets sync up again as a new device.
        if (bytes.error().isNotFound() || bytes.error().is("invalid protected JSON")) return std::optional<Config>();
        return std::unexpected(bytes.error());
    }
    const auto json = nlohmann::json::parse(*bytes, nullptr, false);
    Config config;
    // at() throws when a required member is missing and get() when it has the wrong type; both end
    // below as no configuration. Members read with value() may be absent.
    try {
        if (!json.is_object() || json.value("version", 0) != kConfigVersion) return std::optional<Config>();
        config.folder = json.at("folder").get<std::string>();
        config.deviceId = json.at("deviceId").get<std::string>();
        config.deviceName = json.at("deviceName").get<std::string>();
        config.sequence = json.at("sequence").get<std::int64_t>();
        config.publishedAt = json.value("publishedAt", "");
        config.confirmedFingerprint = json.value("confirmedFingerprint", "");
        config.pendingFingerprint = json.value("pendingFingerprint", "");
        for (const auto& item : json.at("keys")) {
            // An unreadable entry is skipped, which costs only the files under that key. The
            // publish key is required, as nothing could be sealed without it.
            if (auto key = keyFromJSON(item)) config.keys.push_back(*key);
        }
        auto publishKey = keyFromJSON(json.at("publishKey"));
        if (!publishKey) return std::optional<Config>();
        config.publishKey = *publishKey;
        for (const auto& [id, peer] : json.at("peers").items()) {
            config.peers[id] = {id, peer.value("name", ""), peer.value("sequence", std::int64_t{0}),
                                peer.value("publishedAt", "")};
        }
    } catch (const nlohmann::json::exception&) {
        return std::optional<Config>();
    }
    return std::optional<Config>(std::move(config));
}

Status SyncStore::saveConfig(const Config& config) const {
    nlohmann::json keys = nlohmann::json::array();
    for (const auto& key : config.keys) keys.push_back(keyToJSON(key));
    nlohmann::json peers = nlohmann::json::object();
    for (const auto& [id, peer] : config.peers) {
        peers[id] = {{"name", peer.name}, {"sequence", peer.sequence}, {"publishedAt", peer.publishedAt}};
    }
    const nlohmann::json json = {
        {"version", kConfigVersion},
        {"folder", config.folder},
        {"deviceId", config.deviceId},
        {"deviceName", config.deviceName},
        {"publishKey", keyToJSON(config.publishKey)},
        {"keys", keys},
        {"sequence", config.sequence},
        {"publishedAt", config.publishedAt},
        {"confirmedFingerprint", config.confirmedFingerprint},
        {"pendingFingerprint", config.pendingFingerprint},
        {"peers", peers},
    };
    // With `replace`, invalid UTF-8 in a name becomes a replacement character; by default dump
    // would throw.
    return atomicWriteProtectedJSON(configPath(), json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                    kPrivateFile);
}

// Finds out whether another installation with a copy of this configuration has written under the
// same id. If so, this one takes a new id and starts from sequence 0, leaving the existing file to
// the other. Keys, peers and folder stay, so no passphrase is needed. Returns true when the id
// changed.
Result<bool> SyncStore::renewCopiedDevice(Config& config) {
    auto own = platform::readWholeFile(deviceFile(config.folder, config.deviceId));
    // Without the file (or while it cannot be read) there is no other history to tell apart.
    if (!own) return false;
    const std::string fingerprint = deviceFileFingerprint(*own);
    // Two fingerprints cover an interrupted publish: if the new file never arrived, the old one
    // still matches the confirmed one; if it arrived but the closing save did not happen, it
    // matches the pending one.
    if (fingerprint == config.confirmedFingerprint || fingerprint == config.pendingFingerprint) return false;
    auto id = newDeviceId();
    if (!id) return std::unexpected(id.error());
    config.deviceId = std::move(*id);
    config.sequence = 0;
    config.publishedAt.clear();
    config.confirmedFingerprint.clear();
    config.pendingFingerprint.clear();
    // Saved before the new id is used, or the next call would load the old id and renew once more.
    if (auto saved = saveConfig(config); !saved) return std::unexpected(saved.error());
    return true;
}

Result<SyncStatus> SyncStore::status() {
    std::lock_guard lock(mutex_);
    auto config = loadConfig();
    if (!config) return std::unexpected(config.error());
    SyncStatus status;
    // The default status has `configured` false.
    if (!*config) return status;
    const Config& current = **config;
    status.configured = true;
    status.folder = current.folder;
    status.deviceId = current.deviceId;
    status.deviceName = current.deviceName;
    status.sequence = current.sequence;
    status.publishedAt = current.publishedAt;
    for (const auto& [id, peer] : current.peers) status.devices.push_back(peer);
    return status;
}

Result<ConfigureResult> SyncStore::configure(const std::filesystem::path& folder, std::string_view passphrase,
                                             std::string_view deviceName) {
    // Trimmed before validation, so a name made of spaces counts as empty.
    const std::string name = trimSpace(deviceName);
    if (auto valid = validateName(name); !valid) return std::unexpected(valid.error());
    // The minimum counts characters, the maximum bytes. Both are checked before any slow key
    // derivation.
    if (codePointCount(passphrase) < kMinimumPassphraseLength || passphrase.size() > kMaximumPassphraseBytes) {
        return fail(text(kWeakPassphrase));
    }
    std::error_code error;
    if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) return fail(text(kFolderNotFound));
    // Normalised so that two spellings of one path, such as /a/../sync and /sync, count as the
    // same folder below. This works on the text alone and does not resolve links.
    const std::string folderText = pathToUtf8(folder.lexically_normal());

    std::lock_guard lock(mutex_);
    auto previous = loadConfig();
    if (!previous) return std::unexpected(previous.error());
    // Configuring the same folder again keeps id, sequence and fingerprints, so this device goes
    // on with its file. Another folder gets a new id and a history starting at 0.
    const bool sameFolder = *previous && (*previous)->folder == folderText;
    Config config;
    if (sameFolder) config = **previous;
    if (!sameFolder) {
        auto id = newDeviceId();
        if (!id) return std::unexpected(id.error());
        config.deviceId = std::move(*id);
    }
    config.folder = folderText;
    config.deviceName = name;
    // Both are rebuilt from what this passphrase opens now; keys from an earlier passphrase do not
    // stay.
    config.keys.clear();
    config.peers.clear();

    std::filesystem::create_directories(filesFolder(folderText), error);
    if (error) return std::unexpected(Error::wrap(kFolderUnavailable, Error("mkdir " + folderText, error)));
    auto files = deviceFilesIn(filesFolder(folderText), config.deviceId);
    if (!files) return std::unexpected(files.error());

    // Every salt of the folder, derived once with this passphrase.
    std::vector<SyncKey> derived;
    for (const auto& file : *files) {
        if (!file.bytes) continue;
        auto header = readDeviceFileHeader(*file.bytes);
        // Derivation is slow by design, so devices sharing a salt cost one derivation together.
        // Files whose salt falls beyond the limit get no key and are reported as passphrase needed
        // in the next loop.
        if (!header || keyFor(derived, *header) != nullptr || derived.size() >= kMaximumSalts) continue;
        auto key = deriveSyncKey(passphrase, header->salt, header->iterations);
        if (!key) return std::unexpected(key.error());
        derived.push_back(*key);
    }
    ConfigureResult result;
    bool wrongPassphrase = false;
    // Indexes instead of pointers, because `derived` may still grow and move its elements. The set
    // keeps a key shared by several devices from being stored twice.
    std::set<std::size_t> usedKeys;
    for (const auto& file : *files) {
        DeviceFileHeader header;
        auto peer = openPeer(file, derived, &header);
        if (!peer) {
            wrongPassphrase = wrongPassphrase || peer.error().is(kWrongPassphrase);
            result.unreadable.push_back({file.deviceId, peer.error()});
            continue;
        }
        const SyncKey* key = keyFor(derived, header);
        usedKeys.insert(static_cast<std::size_t>(key - derived.data()));
        config.peers[file.deviceId] = peer->device;
        result.opened.push_back(peer->device);
    }
    // One opened file proves the passphrase, and the rest are only listed as unreadable. Refused
    // only when nothing opened and at least one key check differed; a folder with nothing but
    // damaged files is accepted. Nothing has been saved yet, so an earlier configuration stays in
    // force.
    if (result.opened.empty() && wrongPassphrase) return fail(text(kWrongPassphrase));

    // This device's own salt stays a candidate when the same folder is configured again.
    if (sameFolder) {
        const SyncKey& own = (*previous)->publishKey;
        // Carries just the two fields keyFor compares.
        DeviceFileHeader ownHeader;
        ownHeader.salt = own.salt;
        ownHeader.iterations = own.iterations;
        if (const SyncKey* known = keyFor(derived, ownHeader)) {
            usedKeys.insert(static_cast<std::size_t>(known - derived.data()));
        } else {
            auto key = deriveSyncKey(passphrase, own.salt, own.iterations);
            if (!key) return std::unexpected(key.error());
            derived.push_back(*key);
            usedKeys.insert(derived.size() - 1);
        }
    }
    // Join the folder's salt (the smallest one that opened, so devices set up at the same moment
    // end on one salt); without one, make the folder's first.
    const SyncKey* joined = nullptr;
    for (std::size_t index : usedKeys) {
        const SyncKey& key = derived[index];
        config.keys.push_back(key);
        // Keys with fewer iterations than the option stay for reading but are not published with.
        // If the option is 600000 and the only key that opened has 100000, both that key and a
        // newly made one are kept, and the new one publishes. Salts compare byte by byte from the
        // first, so each device picks the same smallest one.
        if (key.iterations >= options_.iterations && (joined == nullptr || key.salt < joined->salt)) joined = &key;
    }
    if (joined != nullptr) {
        config.publishKey = *joined;
    } else {
        auto random = platform::randomBytes(sizeof(Salt));
        if (!random) return std::unexpected(random.error());
        Salt salt;
        std::memcpy(salt.data(), random->data(), salt.size());
        auto key = deriveSyncKey(passphrase, salt, options_.iterations);
        if (!key) return std::unexpected(key.error());
        config.publishKey = *key;
        // Added to `keys` as well, so that readOwn can open what publish will write.
        config.keys.push_back(*key);
    }
    if (auto saved = saveConfig(config); !saved) return std::unexpected(saved.error());
    // Forgotten only after the save succeeded; otherwise readPeers could skip files as already
    // seen under the previous setup.
    seen_.clear();
    result.deviceId = config.deviceId;
    return result;
}

struct SyncStore::Opened {
    Config config;
    bool renewed = false;
};

// The common start of publish, readPeers and readOwn; the caller must hold the mutex. The returned
// configuration may already have a new device id, which `renewed` tells, so an id taken before
// this call must not be used.
Result<SyncStore::Opened> SyncStore::openConfigured(bool folderNeeded) {
    auto loaded = loadConfig();
    if (!loaded) return std::unexpected(loaded.error());
    if (!*loaded) return fail(text(kNotConfigured));
    Opened opened{std::move(**loaded), false};
    std::error_code error;
    // A folder that is gone (an unplugged drive) is never made again here: it would not be synced.
    if (folderNeeded && !std::filesystem::is_directory(pathFromUtf8(opened.config.folder), error)) {
        return fail(kFolderUnavailable, Error("not a folder: " + opened.config.folder));
    }
    auto renewed = renewCopiedDevice(opened.config);
    if (!renewed) return std::unexpected(renewed.error());
    opened.renewed = *renewed;
    return opened;
}

Result<PublishResult> SyncStore::publish(const nlohmann::json& payload) {
    std::lock_guard lock(mutex_);
    auto opened = openConfigured(true);
    if (!opened) return std::unexpected(opened.error());
    Config& config = opened->config;

    // Built after openConfigured, so a renewed device publishes under its new id with sequence 1.
    PublishResult result{config.deviceId, config.sequence + 1, nowText(), opened->renewed};
    const nlohmann::json record = {{"deviceId", config.deviceId},
                                   {"deviceName", config.deviceName},
                                   {"sequence", result.sequence},
                                   {"publishedAt", result.publishedAt},
                                   {"payload", payload}};
    auto file = sealDeviceFile(config.publishKey,
                               record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (!file) return std::unexpected(file.error());
    // Known before it is written, so a write cut short never looks like another installation's.
    config.pendingFingerprint = deviceFileFingerprint(*file);
    // The number is spent before the write. If sequence 7 is stored and writing 8 fails, 8 stays
    // stored and the next publish is 9: a gap does no harm, whereas one number for two different
    // documents would hide the second from readers.
    config.sequence = result.sequence;
    config.publishedAt = result.publishedAt;
    if (auto saved = saveConfig(config); !saved) return std::unexpected(saved.error());
    if (auto written = atomicWriteFile(deviceFile(config.folder, config.deviceId), *file, kSharedFile); !written) {
        return fail(kFolderUnavailable, written.error());
    }
    config.confirmedFingerprint = config.pendingFingerprint;
    config.pendingFingerprint.clear();
    (void)saveConfig(config);  // the pending fingerprint already covers the file just written
    return result;
}

Result<ReadResult> SyncStore::readPeers(const std::map<std::string, std::int64_t>& known) {
    std::lock_guard lock(mutex_);
    auto opened = openConfigured(false);
    if (!opened) return std::unexpected(opened.error());
    Config& config = opened->config;
    const bool renewed = opened->renewed;
    auto files = deviceFilesIn(filesFolder(config.folder), config.deviceId);
    if (!files) return std::unexpected(files.error());

    ReadResult result{config.deviceId, renewed, {}, {}};
    bool changed = false;
    for (const auto& file : *files) {
        const auto knownSequence = known.find(file.deviceId);
        const std::string fingerprint = file.bytes ? deviceFileFingerprint(*file.bytes) : std::string();
        // A file is skipped only if its bytes are unchanged and the page already has its sequence.
        // A reloaded page that sends nothing in `known` makes the file be opened again, because
        // `seen_` keeps no payload.
        if (auto seen = seen_.find(file.path); file.bytes && seen != seen_.end() && seen->second.fingerprint == fingerprint &&
                                               knownSequence != known.end() &&
                                               knownSequence->second >= seen->second.device.sequence) {
            continue;  // unchanged since it was read, and the page has it
        }
        DeviceFileHeader header;
        auto peer = openPeer(file, config.keys, &header);
        if (!peer) {
            // A failed file is not entered in `seen_`, so it is tried again on the next read, for
            // example after a partly synced copy is complete.
            result.failures.push_back({file.deviceId, peer.error()});
            continue;
        }
        seen_[file.path] = {fingerprint, peer->device};
        auto& stored = config.peers[file.deviceId];
        if (stored.name != peer->device.name || stored.sequence != peer->device.sequence ||
            stored.publishedAt != peer->device.publishedAt) {
            stored = peer->device;
            changed = true;
        }
        // Devices set up at the same moment began with salts of their own: all move to the smallest.
        if (header.salt < config.publishKey.salt && header.iterations >= options_.iterations) {
            // keyFor cannot return null here, since openPeer has just found the key in the same
            // list. The former key stays in `keys`, so this device's existing file remains
            // readable until the next publish seals it with the new one.
            config.publishKey = *keyFor(config.keys, header);
            changed = true;
        }
        // A file opened again, as after a restart with `seen_` empty, is still left out when the
        // page has its sequence or a later one.
        if (knownSequence == known.end() || peer->device.sequence > knownSequence->second) {
            result.peers.push_back(std::move(*peer));
        }
    }
    // Written only when something differed, so repeated reads of an unchanged folder do not
    // rewrite the configuration.
    if (changed) {
        if (auto saved = saveConfig(config); !saved) return std::unexpected(saved.error());
    }
    return result;
}

Result<OwnResult> SyncStore::readOwn() {
    std::lock_guard lock(mutex_);
    auto opened = openConfigured(true);
    if (!opened) return std::unexpected(opened.error());
    const Config& config = opened->config;
    OwnResult result{config.deviceId, opened->renewed, config.sequence, std::nullopt};
    const auto path = deviceFile(config.folder, config.deviceId);
    std::error_code error;
    // No file yet is a valid answer: the result keeps its empty payload.
    if (!std::filesystem::exists(path, error)) return result;
    auto facts = platform::fileFacts(path);
    Result<std::string> bytes = fail(text(kDamagedFile));
    if (facts && !facts->isFolder && facts->size <= kMaximumDeviceFileSize) bytes = platform::readWholeFile(path);
    // Goes through openPeer like any other file, so this device's own file gets the same checks
    // and failure messages.
    auto own = openPeer(FolderFile{config.deviceId, path, std::move(bytes)}, config.keys, nullptr);
    if (!own) return std::unexpected(own.error());
    result.payload = std::move(own->payload);
    return result;
}

// Forgets the keys and the identity on this computer only. The device's file stays in the shared
// folder, where others can still read it, and a later configure starts as a new device.
Status SyncStore::disconnect() {
    std::lock_guard lock(mutex_);
    seen_.clear();
    std::error_code error;
    std::filesystem::remove(configPath(), error);
    if (error) return std::unexpected(Error("remove " + pathToUtf8(configPath()), error));
    return {};
}

} // namespace quorvel::sync
