#include "protected_file.h"

#include <array>
#include <charconv>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

#include "../app.h"
#include "copy_health.h"
#include "../feedback/utc_time.h"
#include "../platform/data_protection.h"
#include "../platform/durable_file.h"
#include "../text.h"

namespace quorvel {
namespace {

std::int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Temporary files stamped before this are leftovers of an earlier process.
const std::int64_t kProcessStart = nanosecondsNow();

// Writers of one target are serialised, so converting a legacy file in place can check that the
// file is still the one it read before replacing it (a save in between is never undone).
std::mutex& writeLockFor(const std::filesystem::path& path) {
    static std::array<std::mutex, 32> stripes;
    return stripes[std::hash<std::filesystem::path::string_type>{}(path.native()) % stripes.size()];
}

bool hasProtectedHeader(std::string_view bytes) { return bytes.starts_with(kProtectedHeader); }

// Files this process wrote or verified, keyed by path. An entry is used only when the file's bytes
// are exactly the cached body, so it can never answer for a file that changed underneath.
class VerifiedFiles {
public:
    struct Entry {
        std::shared_ptr<const std::string> body;
        ValidJSON document;
    };

    std::shared_ptr<const Entry> find(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        for (auto item = entries_.begin(); item != entries_.end(); ++item) {
            if (item->first == path) {
                entries_.splice(entries_.begin(), entries_, item);
                return item->second;
            }
        }
        return nullptr;
    }

    void remember(const std::filesystem::path& path, std::shared_ptr<const std::string> body, const ValidJSON& document) {
        const std::size_t cost = body->size() + document.bytes().size();
        if (cost > kBudget / 4) return;
        auto entry = std::make_shared<const Entry>(Entry{std::move(body), document});
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const auto& item) { return item.first == path; });
        entries_.emplace_front(path, std::move(entry));
        std::size_t total = 0;
        for (auto item = entries_.begin(); item != entries_.end(); ++item) {
            total += item->second->body->size() + item->second->document.bytes().size();
            if (total > kBudget) {
                entries_.erase(item, entries_.end());
                break;
            }
        }
    }

private:
    static constexpr std::size_t kBudget = 96u << 20;
    std::mutex mutex_;
    std::list<std::pair<std::filesystem::path, std::shared_ptr<const Entry>>> entries_;
};

VerifiedFiles& verifiedFiles() {
    static VerifiedFiles files;
    return files;
}

std::filesystem::path temporaryNameFor(const std::filesystem::path& path, std::int64_t stamp) {
    std::string name(".");
    name += pathToUtf8(path.filename());
    name += '.';
    name += std::to_string(stamp);
    name += ".tmp";
    auto temporary = path;
    temporary.replace_filename(pathFromUtf8(name));
    return temporary;
}

// atomicWriteFile without taking the target's write lock (the caller holds it).
Status writeAtomicallyLocked(const std::filesystem::path& path, std::string_view data, FileMode mode,
                             NameDurability durability = NameDurability::Immediate) {
    if (const auto folder = path.parent_path(); !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return std::unexpected(Error("mkdir " + pathToUtf8(folder), error));
    }
    // Names come from the clock; should two writes meet in one tick, the later takes the next one.
    const std::int64_t stamp = nanosecondsNow();
    std::filesystem::path temporary;
    Status created = fail("no temporary name");
    for (std::int64_t attempt = 0; attempt < 1000; ++attempt) {
        temporary = temporaryNameFor(path, stamp + attempt);
        created = platform::writeNewFileDurably(temporary, data, mode);
        if (created || created.error().code() != std::errc::file_exists) break;
    }
    if (!created) return created;
    const auto sync = durability == NameDurability::Immediate ? platform::FolderSync::Now : platform::FolderSync::Deferred;
    if (auto moved = platform::moveFileReplacing(temporary, path, sync); !moved) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail("MoveFileEx: %w", moved.error());
    }
    return {};
}

// A plain legacy file becomes protected in place, unless it changed since it was read.
std::shared_ptr<const std::string> convertLegacyFile(const std::filesystem::path& path, std::string_view plainOnDisk,
                                                     const ValidJSON& document) {
    auto body = protectUserData(document.bytes());
    if (!body) return nullptr;
    std::lock_guard lock(writeLockFor(path));
    auto current = platform::readWholeFile(path);
    if (!current || *current != plainOnDisk) return nullptr;
    if (!writeAtomicallyLocked(path, *body, kPrivateFile)) return nullptr;
    return std::make_shared<const std::string>(std::move(*body));
}

std::filesystem::path backupCopyOf(const std::filesystem::path& path) {
    auto copy = path;
    copy += ".bak";
    return copy;
}

// The current UTC time as 20261215T124500Z.
std::string utcStamp() {
    std::string text = formatRFC3339Seconds(currentInstant());
    std::erase_if(text, [](char c) { return c == '-' || c == ':'; });
    return text;
}

// Data and Backups sit in the data folder beside Logs; a file anywhere else has no startup log.
std::optional<std::filesystem::path> dataFolderHolding(const std::filesystem::path& file) {
    const auto folder = file.parent_path();
    if (folder.filename() == "Data" || folder.filename() == "Backups") return folder.parent_path();
    return std::nullopt;
}

// The main file as it is becomes the .bak under a second name: its bytes, read just before as
// `main`, were flushed when they were saved, so keeping them costs a link and a rename instead of
// writing and flushing the same megabyte again. Saves are serialised and the only other writer of
// the main file (the legacy conversion) writes the same document, so the linked file is `main`.
// False where the file system has no links; the caller writes the copy then.
bool keepMainAsCopy(const std::filesystem::path& path, const ProtectedDocument& main) {
    const auto copy = backupCopyOf(path);
    {
        std::lock_guard lock(writeLockFor(copy));
        const auto temporary = temporaryNameFor(copy, nanosecondsNow());
        if (!platform::linkFile(path, temporary)) return false;
        const bool moved = static_cast<bool>(platform::moveFileReplacing(temporary, copy, platform::FolderSync::Deferred));
        // A move between two names of one file (the .bak already was the main file, as after a
        // save cut off before its new main file was in place) leaves both names: drop the spare.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        if (!moved) return false;
    }
    verifiedFiles().remember(copy, main.body, main.document);
    return true;
}

// The .bak copy of `main`, the readable main file: linked where the file system can, else written.
// A .bak that exists but cannot be read is kept aside first.
Status writeFallbackCopy(const std::filesystem::path& path, const ProtectedDocument& main,
                         const Result<ProtectedDocument>& copy, FileMode mode) {
    if (existsButUnreadable(copy)) {
        if (auto kept = keepUnreadableAside(backupCopyOf(path), copy.error()); !kept) return kept;
    }
    if (main.body && keepMainAsCopy(path, main)) return {};
    ProtectedDocument previous = main;
    if (!previous.body) {
        auto reprotected = protectDocument(previous.document);
        if (!reprotected) return std::unexpected(reprotected.error());
        previous = std::move(*reprotected);
    }
    return writeProtectedDocument(backupCopyOf(path), previous, mode, NameDurability::Deferred);
}

} // namespace

bool existsButUnreadable(const Result<ProtectedDocument>& read) { return !read && !read.error().isNotFound(); }

Status keepUnreadableAside(const std::filesystem::path& path, const Error& why) {
    const std::string base = pathToUtf8(path.filename()) + ".unreadable-" + utcStamp();
    std::lock_guard lock(writeLockFor(path));
    // A folder in a file's place is no document; the write that follows fails on it by itself.
    if (std::error_code ignored; std::filesystem::is_directory(path, ignored)) {
        return fail("keep unreadable " + pathToUtf8(path.filename()) + ": %w", why);
    }
    std::filesystem::path aside = path;
    for (int attempt = 1;; ++attempt) {
        aside.replace_filename(pathFromUtf8(attempt == 1 ? base : base + "-" + std::to_string(attempt)));
        std::error_code ignored;
        if (!std::filesystem::exists(aside, ignored)) break;
    }
    if (auto moved = platform::moveFileReplacing(path, aside); !moved) {
        return fail("keep unreadable " + pathToUtf8(path.filename()) + ": %w", moved.error());
    }
    if (auto folder = dataFolderHolding(path)) {
        appendStartupLog(*folder, "unreadable file kept aside: " + pathToUtf8(path) + " as " +
                                      pathToUtf8(aside.filename()) + " (" + why.message() + ")");
    }
    return {};
}

Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto moved = platform::moveFileReplacing(from, to); !moved) return fail("MoveFileEx: %w", moved.error());
    return {};
}

Status atomicWriteFile(const std::filesystem::path& path, std::string_view data, FileMode mode) {
    std::lock_guard lock(writeLockFor(path));
    return writeAtomicallyLocked(path, data, mode);
}

Result<std::string> protectUserData(std::string_view plain) {
    auto blob = platform::protectForCurrentUser(plain);
    if (!blob) return std::unexpected(blob.error());
    std::string body;
    body.reserve(kProtectedHeader.size() + blob->size());
    body += kProtectedHeader;
    body += *blob;
    return body;
}

Result<std::string> unprotectUserData(std::string_view body) {
    if (!hasProtectedHeader(body)) return std::string(body);
    if (body.size() == kProtectedHeader.size()) return fail("empty protected payload");
    return platform::unprotectForCurrentUser(body.substr(kProtectedHeader.size()));
}

Result<ProtectedDocument> protectDocument(const ValidJSON& document) {
    auto body = protectUserData(document.bytes());
    if (!body) return fail("protect data: %w", body.error());
    return ProtectedDocument{document, std::make_shared<const std::string>(std::move(*body))};
}

Status writeProtectedDocument(const std::filesystem::path& path, const ProtectedDocument& document, FileMode mode,
                              NameDurability durability) {
    {
        std::lock_guard lock(writeLockFor(path));
        if (auto written = writeAtomicallyLocked(path, *document.body, mode, durability); !written) return written;
    }
    verifiedFiles().remember(path, document.body, document.document);
    return {};
}

Status atomicWriteProtectedJSON(const std::filesystem::path& path, std::string_view json, FileMode mode) {
    auto document = ValidJSON::parse(std::string(json));
    if (!document) return fail("invalid JSON");
    auto protectedDocument = protectDocument(*document);
    if (!protectedDocument) return std::unexpected(protectedDocument.error());
    return writeProtectedDocument(path, *protectedDocument, mode);
}

Result<ProtectedDocument> readProtectedDocument(const std::filesystem::path& path) {
    auto content = platform::readWholeFile(path);
    if (!content) return std::unexpected(content.error());
    if (auto known = verifiedFiles().find(path); known && *known->body == *content) {
        return ProtectedDocument{known->document, known->body};
    }
    auto plain = unprotectUserData(*content);
    if (!plain) return fail("invalid protected JSON");
    auto document = ValidJSON::parse(std::move(*plain));
    if (!document) return fail("invalid protected JSON");
    if (!hasProtectedHeader(*content)) {
        auto body = convertLegacyFile(path, *content, *document);
        if (body) verifiedFiles().remember(path, body, *document);
        return ProtectedDocument{std::move(*document), std::move(body)};
    }
    auto body = std::make_shared<const std::string>(std::move(*content));
    verifiedFiles().remember(path, body, *document);
    return ProtectedDocument{std::move(*document), std::move(body)};
}

Result<std::string> readProtectedJSON(const std::filesystem::path& path) {
    auto document = readProtectedDocument(path);
    if (!document) return std::unexpected(document.error());
    return document->document.bytes();
}

Result<ProtectedDocument> readValidStateDocument(const std::filesystem::path& path) {
    if (auto main = readProtectedDocument(path)) return main;
    if (auto copy = readProtectedDocument(backupCopyOf(path))) return copy;
    return std::unexpected(Error("open " + pathToUtf8(path), std::make_error_code(std::errc::no_such_file_or_directory)));
}

Result<std::string> readValidStateFile(const std::filesystem::path& path) {
    auto document = readValidStateDocument(path);
    if (!document) return std::unexpected(document.error());
    return document->document.bytes();
}

StateFiles readStateFiles(const std::filesystem::path& path) {
    return {readProtectedDocument(path), readProtectedDocument(backupCopyOf(path))};
}

const ProtectedDocument* StateFiles::stored() const {
    if (main) return &*main;
    if (copy) return &*copy;
    return nullptr;
}

Status writeStateDocument(const std::filesystem::path& path, const ProtectedDocument& document, FileMode mode,
                          const StateFiles& before) {
    // Bytes that could not be read are kept, never replaced: a moved key or a disk error must not
    // cost the document.
    if (existsButUnreadable(before.main)) {
        if (auto kept = keepUnreadableAside(path, before.main.error()); !kept) return kept;
    }
    // The copy is best effort: a failure here must not keep the new document from being written.
    // Without a readable main file the copy already holds the document it would receive.
    // Its failure is recorded (copy_health.h), so the panel and the log say so.
    if (before.main && !before.main->document.bytes().empty()) {
        recordCopyOutcome(path.parent_path(), AutomaticCopy::Fallback, writeFallbackCopy(path, *before.main, before.copy, mode));
    }
    return writeProtectedDocument(path, document, mode);
}

Status writeStateDocument(const std::filesystem::path& path, const ProtectedDocument& document, FileMode mode) {
    return writeStateDocument(path, document, mode, readStateFiles(path));
}

Status atomicWriteStateFile(const std::filesystem::path& path, std::string_view json, FileMode mode) {
    auto document = ValidJSON::parse(std::string(json));
    if (!document) return fail("некорректный JSON");
    auto protectedDocument = protectDocument(*document);
    if (!protectedDocument) return std::unexpected(protectedDocument.error());
    return writeStateDocument(path, *protectedDocument, mode);
}

void sweepStaleTemporaryFiles(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        const auto& entry = *entries;
        const std::string name = pathToUtf8(entry.path().filename());
        if (name.size() < 7 || name.front() != '.' || !name.ends_with(".tmp")) continue;
        const std::string_view inner = std::string_view(name).substr(0, name.size() - 4);
        const auto dot = inner.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == inner.size()) continue;
        const std::string_view digits = inner.substr(dot + 1);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
        std::int64_t stamp = 0;
        const auto [last, parsed] = std::from_chars(digits.data(), digits.data() + digits.size(), stamp);
        if (parsed != std::errc() || last != digits.data() + digits.size() || stamp >= kProcessStart) continue;
        std::error_code ignored;
        if (entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
    }
}

} // namespace quorvel
