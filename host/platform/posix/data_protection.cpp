#include "../data_protection.h"

#include <openssl/evp.h>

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

#include "../durable_file.h"
#include "../environment.h"
#include "../random.h"

namespace quorvel::platform {
namespace {

// Blob layout: format byte, nonce, ciphertext, tag. The format byte is authenticated too, so a
// later format can never be confused with this one.
constexpr unsigned char kFormat = 1;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

using Key = std::array<unsigned char, kKeySize>;

struct CipherContext {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using ScopedCipher = std::unique_ptr<EVP_CIPHER_CTX, CipherContext>;

Error errnoError(std::string what, int code) { return Error(what, std::error_code(code, std::generic_category())); }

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
    for (const auto& piece : folder) {
        partial /= piece;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errnoError("mkdir " + partial.string(), errno));
    }
    return {};
}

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
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) {
        if (linkError != EEXIST) return std::unexpected(errnoError("link " + path.string(), linkError));
        auto existing = readKeyFile(path);
        if (!existing) return std::unexpected(existing.error());
        if (!*existing) return fail("user key " + path.string() + " vanished while it was created");
        return **existing;
    }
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
    std::lock_guard lock(mutex);
    if (auto found = keys.find(*path); found != keys.end()) return found->second;
    auto existing = readKeyFile(*path);
    if (!existing) return std::unexpected(existing.error());
    Key key;
    if (*existing) {
        key = **existing;
    } else if (use == KeyUse::Decrypt) {
        return fail("user key " + path->string() + " does not exist");
    } else {
        auto created = createKeyFile(*path);
        if (!created) return std::unexpected(created.error());
        key = *created;
    }
    keys.emplace(*path, key);
    return key;
}

unsigned char* bytesOf(std::string& text, std::size_t offset = 0) {
    return reinterpret_cast<unsigned char*>(text.data() + offset);
}
const unsigned char* bytesOf(std::string_view text, std::size_t offset = 0) {
    return reinterpret_cast<const unsigned char*>(text.data() + offset);
}

} // namespace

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

Result<std::string> protectForCurrentUser(std::string_view plain) {
    if (plain.size() > static_cast<std::size_t>(INT32_MAX - 64)) return fail("protect: data too large");
    auto key = userKey(KeyUse::Encrypt);
    if (!key) return std::unexpected(key.error());
    auto nonce = randomBytes(kNonceSize);
    if (!nonce) return std::unexpected(nonce.error());

    std::string blob(1 + kNonceSize + plain.size() + kTagSize, '\0');
    blob[0] = static_cast<char>(kFormat);
    std::memcpy(blob.data() + 1, nonce->data(), kNonceSize);
    ScopedCipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool sealed =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce->data()) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, &kFormat, 1) == 1 &&
        EVP_EncryptUpdate(context.get(), bytesOf(blob, 1 + kNonceSize), &length, bytesOf(plain),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), bytesOf(blob, 1 + kNonceSize + plain.size()), &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            bytesOf(blob, 1 + kNonceSize + plain.size())) == 1;
    if (!sealed) return fail("protect: AES-GCM encryption failed");
    return blob;
}

Result<std::string> unprotectForCurrentUser(std::string_view blob) {
    if (blob.size() < 1 + kNonceSize + kTagSize || static_cast<unsigned char>(blob[0]) != kFormat) {
        return fail("unprotect: unknown or damaged data");
    }
    if (blob.size() > static_cast<std::size_t>(INT32_MAX)) return fail("unprotect: data too large");
    auto key = userKey(KeyUse::Decrypt);
    if (!key) return std::unexpected(key.error());

    const std::size_t cipherSize = blob.size() - 1 - kNonceSize - kTagSize;
    std::string plain(cipherSize, '\0');
    std::array<unsigned char, kTagSize> tag;
    std::memcpy(tag.data(), blob.data() + 1 + kNonceSize + cipherSize, kTagSize);
    ScopedCipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    unsigned char scratch[16];
    const bool opened =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), bytesOf(blob, 1)) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, &kFormat, 1) == 1 &&
        EVP_DecryptUpdate(context.get(), bytesOf(plain), &length, bytesOf(blob, 1 + kNonceSize),
                          static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), scratch, &length) == 1;
    if (!opened) {
        // The plaintext was written before the tag was checked; never let it leave.
        OPENSSL_cleanse(plain.data(), plain.size());
        return fail("unprotect: authentication failed");
    }
    return plain;
}

} // namespace quorvel::platform
