/*
 * Encrypts small pieces of data so that only a holder of the user's key file can read them back.
 * Both public functions take the key from userKey, which keeps it in memory after the first use.
 * Protecting creates the key file when there is none, while unprotecting never does. The key file
 * is therefore part of the data: if it is lost, every blob made with it is unreadable.
 */
#include "../data_protection.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../aead.h"
#include "../durable_file.h"
#include "../environment.h"
#include "../random.h"

namespace quorvel::platform {
namespace {

// Blob layout: format byte, nonce, ciphertext, tag. The format byte is authenticated too, so a
// later format can never be confused with this one.
constexpr std::string_view kFormatBytes{"\x01", 1};
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;

using Key = AeadKey;

Error errnoError(std::string what, int code) { return Error(what, std::error_code(code, std::generic_category())); }

// HOME comes first; the user database is asked only when HOME is unset or empty.
std::optional<std::filesystem::path> homeFolder() {
    if (auto home = environmentVariable("HOME"); home && !home->empty()) return std::filesystem::path(*home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return std::filesystem::path(entry->pw_dir);
    }
    return std::nullopt;
}

// Creates each missing folder of the chain with mode 0700 (the key's folder must not be readable
// by others; parents we create, such as ~/.config, follow the same rule).
Status makePrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    // For /home/a/.config the steps are /, /home, /home/a and /home/a/.config. Folders that exist
    // answer EEXIST and keep the mode they have.
    for (const auto& piece : folder) {
        partial /= piece;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errnoError("mkdir " + partial.string(), errno));
    }
    return {};
}

// The three results must stay distinct: an empty optional means there is no file, an error means
// it is unreadable or has the wrong size. Only the first lets userKey create a key, so a damaged
// file is not replaced by a new one.
Result<std::optional<Key>> readKeyFile(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) {
        if (bytes.error().isNotFound()) return std::optional<Key>();
        return std::unexpected(bytes.error());
    }
    if (bytes->size() != kKeySize) return fail("user key " + path.string() + " is damaged (expected 32 bytes)");
    Key key;
    std::memcpy(key.data(), bytes->data(), kKeySize);
    return std::optional<Key>(key);
}

// A new key goes to a private temporary file first and is then linked to its name: link(2) never
// replaces an existing key, so two processes starting at once end up sharing the first key.
Result<Key> createKeyFile(const std::filesystem::path& path) {
    if (auto made = makePrivateFolders(path.parent_path()); !made) return std::unexpected(made.error());
    auto random = randomBytes(kKeySize);
    if (!random) return std::unexpected(random.error());
    // Process id and time together keep the temporary names of processes starting at once apart.
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    std::string suffix(".");
    suffix += std::to_string(::getpid());
    suffix += '.';
    suffix += std::to_string(stamp);
    suffix += ".tmp";
    auto temporary = path;
    temporary += suffix;
    const std::string_view bytes(reinterpret_cast<const char*>(random->data()), random->size());
    if (auto written = writeNewFileDurably(temporary, bytes, 0600); !written) return std::unexpected(written.error());
    const int linked = ::link(temporary.c_str(), path.c_str());
    // Saved at once, since the unlink below may change errno.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) {
        // EEXIST means another process was first. Its key is taken and ours dropped, because data
        // may already be encrypted with the one on disk.
        if (linkError != EEXIST) return std::unexpected(errnoError("link " + path.string(), linkError));
        auto existing = readKeyFile(path);
        if (!existing) return std::unexpected(existing.error());
        if (!*existing) return fail("user key " + path.string() + " vanished while it was created");
        return **existing;
    }
    // Flushing the folder makes the new name last through a power loss. A failure here is ignored,
    // as the key is already in place.
    if (auto folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    Key key;
    std::memcpy(key.data(), random->data(), kKeySize);
    return key;
}

enum class KeyUse { Encrypt, Decrypt };

// The key is read once per key path and kept for the life of the process.
Result<Key> userKey(KeyUse use) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, Key> keys;
    const auto path = userKeyFile();
    if (!path) return fail("user key: no home folder");
    // Held across reading and creating, so that threads of this process do not each make a key.
    std::lock_guard lock(mutex);
    if (auto found = keys.find(*path); found != keys.end()) return found->second;
    auto existing = readKeyFile(*path);
    if (!existing) return std::unexpected(existing.error());
    Key key;
    if (*existing) {
        key = **existing;
    } else if (use == KeyUse::Decrypt) {
        // A fresh key could not open an existing blob, so creating one here would only hide that
        // the right key is missing.
        return fail("user key " + path->string() + " does not exist");
    } else {
        auto created = createKeyFile(*path);
        if (!created) return std::unexpected(created.error());
        key = *created;
    }
    keys.emplace(*path, key);
    return key;
}

} // namespace

// XDG_CONFIG_HOME counts only when it starts with a slash: /x gives /x/quorvel/user.key, while a
// relative x falls back to .config in the home folder.
std::optional<std::filesystem::path> userKeyFile() {
    std::filesystem::path config;
    if (auto xdg = environmentVariable("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
        config = *xdg;
    } else if (auto home = homeFolder()) {
        config = *home / ".config";
    } else {
        return std::nullopt;
    }
    return config / "quorvel" / "user.key";
}

// Each call draws a new random nonce, so the same text gives a different blob every time. The blob
// is 13 bytes (format and nonce) plus the text's length plus the tag.
Result<std::string> protectForCurrentUser(std::string_view plain) {
    auto key = userKey(KeyUse::Encrypt);
    if (!key) return std::unexpected(key.error());
    auto random = randomBytes(kNonceSize);
    if (!random) return std::unexpected(random.error());
    AeadNonce nonce;
    std::memcpy(nonce.data(), random->data(), kNonceSize);
    auto sealed = sealAes256Gcm(*key, nonce, kFormatBytes, plain);
    if (!sealed) return fail("protect: %w", sealed.error());
    std::string blob;
    blob.reserve(1 + kNonceSize + sealed->size());
    blob += kFormatBytes;
    blob.append(reinterpret_cast<const char*>(nonce.data()), kNonceSize);
    blob += *sealed;
    return blob;
}

Result<std::string> unprotectForCurrentUser(std::string_view blob) {
    // The smallest valid blob holds an empty text. This test also keeps the copy of the nonce and
    // the substr below within the blob, and it runs before the key is touched.
    if (blob.size() < 1 + kNonceSize + kAeadTagSize || blob.substr(0, 1) != kFormatBytes) {
        return fail("unprotect: unknown or damaged data");
    }
    auto key = userKey(KeyUse::Decrypt);
    if (!key) return std::unexpected(key.error());
    AeadNonce nonce;
    std::memcpy(nonce.data(), blob.data() + 1, kNonceSize);
    // The format byte goes in as associated data, exactly as in protectForCurrentUser; any
    // difference makes authentication fail.
    auto plain = openAes256Gcm(*key, nonce, kFormatBytes, blob.substr(1 + kNonceSize));
    if (!plain) return fail("unprotect: %w", plain.error());
    return plain;
}

} // namespace quorvel::platform
