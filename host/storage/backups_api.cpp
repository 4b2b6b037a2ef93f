// /api/backups (listing with a health summary, the number of copies to keep) and /api/backup (one
// copy: read it, pin it, or create one from a document the client sends).
#include "../server/handlers.h"
#include "../text.h"
#include "backup_store.h"
#include "copy_health.h"
#include "document_body.h"

namespace quorvel {
namespace {

constexpr std::size_t kSettingsBodyLimit = 4096;
constexpr std::size_t kBackupNameLength = 80;

// Only the success of the read is kept, so any reason for failing gives the same false.
bool readable(const std::filesystem::path& path) { return readProtectedJSON(path).has_value(); }

// A folder that cannot be listed does not fail the request: the state files and the limit are
// still reported, with "backups" null, both counts 0 and lastBackupAt empty.
void answerListing(Exchange& exchange, const LocalAPI& api) {
    auto backups = listBackups(api.BackupDir);
    // Stays null when listing fails; a folder without copies gives [] instead, so the client can
    // tell the two apart.
    nlohmann::ordered_json list = nullptr;
    std::int64_t pinned = 0;
    std::string lastBackupAt;
    if (backups) {
        list = nlohmann::ordered_json::array();
        for (const auto& backup : *backups) {
            list.push_back(backupInfoJSON(backup));
            if (backup.pinned) ++pinned;
            lastBackupAt = std::max(lastBackupAt, backup.createdAt);
        }
    }
    nlohmann::ordered_json health = nlohmann::ordered_json::object();
    health["stateOK"] = readable(api.DataDir / "state.json");
    health["fallbackOK"] = readable(api.DataDir / "state.json.bak");
    health["backupCount"] = backups ? backups->size() : 0;
    health["pinnedCount"] = pinned;
    health["lastBackupAt"] = lastBackupAt;
    // Present only while an automatic copy is failing.
    if (auto failure = lastCopyFailure(api.DataDir)) health["copyFailure"] = copyFailureJSON(*failure);

    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["backups"] = std::move(list);
    answer["health"] = std::move(health);
    answer["maximumSaves"] = readMaximumBackups(api.BackupDir);
    answer["ok"] = true;
    writeStorageJSON(exchange.response, answer);
}

// {"maximumSaves": integer}; a missing member (or null) counts as 0.
std::optional<std::int64_t> requestedMaximum(std::string_view body) {
    // With exceptions off, broken text yields a discarded value, which is neither null nor an
    // object and so is refused by the second check; the text null passes the first as 0.
    const auto settings = nlohmann::json::parse(body, nullptr, false);
    if (settings.is_null()) return 0;
    if (!settings.is_object()) return std::nullopt;
    const auto member = settings.find("maximumSaves");
    if (member == settings.end() || member->is_null()) return 0;
    // 14.0 parses as a floating-point number and "14" as text, so both are refused rather than
    // converted.
    if (!member->is_number_integer()) return std::nullopt;
    // The parser keeps non-negative integers unsigned; one above INT64_MAX would turn negative in
    // the conversion below.
    if (member->is_number_unsigned() && member->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return member->get<std::int64_t>();
}

void changeMaximum(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    // One byte more than the limit is requested, so a body of 4097 bytes is not mistaken for one
    // of exactly 4096.
    auto body = exchange.readBody(kSettingsBodyLimit + 1);
    std::optional<std::int64_t> requested;
    if (body && body->size() <= kSettingsBodyLimit && !body->empty()) requested = requestedMaximum(*body);
    if (!requested) {
        writeError(response, 400, "некорректные настройки сохранений");
        return;
    }
    // Clamped while still 64 bits wide: 4294967301 cast straight to int would become 5, but here
    // it becomes 1000, which writeMaximumBackups lowers to 100. Negative numbers become 0 and are
    // stored as 3.
    auto stored = writeMaximumBackups(api.BackupDir, static_cast<int>(std::clamp<std::int64_t>(*requested, 0, 1000)));
    if (!stored) {
        writeError(response, 500, stored.error().message());
        return;
    }
    // A lower limit deletes surplus copies at once, counted by the value stored, not the one
    // requested. A failed store has already returned, so it deletes nothing.
    pruneBackups(api.BackupDir, *stored);
    writeJSON(response, nlohmann::json{{"maximumSaves", *stored}, {"ok", true}});
}

// The id is reduced to a bare backup file name before it is joined to the folder, so folders in
// the parameter have no effect. A copy that exists but cannot be read answers 404, like a missing
// one.
void answerBackup(Exchange& exchange, const LocalAPI& api) {
    const std::string id = safeBackupID(exchange.request.get_param_value("id"));
    if (id.empty()) {
        writeError(exchange.response, 400, "bad backup id");
        return;
    }
    auto document = readProtectedJSON(api.BackupDir / pathFromUtf8(id));
    if (!document) {
        writeError(exchange.response, 404, "backup not found");
        return;
    }
    exchange.response.status = 200;
    exchange.response.set_content(std::move(*document), "application/json; charset=utf-8");
}

void pinBackup(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    const std::string id = safeBackupID(exchange.request.get_param_value("id"));
    if (id.empty()) {
        writeError(response, 400, "bad backup id");
        return;
    }
    std::error_code error;
    // Checked before the metadata is touched, so no entry is recorded for a copy that is not
    // there. The error_code overload turns a file system error into a 404 instead of an exception.
    if (!std::filesystem::is_regular_file(api.BackupDir / pathFromUtf8(id), error)) {
        writeError(response, 404, "backup not found");
        return;
    }
    // Anything but "1", a missing parameter included, unpins the copy.
    const bool pinned = exchange.request.get_param_value("pinned") == "1";
    // The returned value replaces the whole entry, so name and reason are carried over from the
    // current one; leaving them out would erase them.
    auto updated = updateBackupMetadata(api.BackupDir, id, [pinned](const BackupMetadata& current) {
        return BackupMetadata{current.name, current.reason, pinned};
    });
    if (!updated) {
        writeError(response, 500, updated.error().message());
        return;
    }
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["id"] = id;
    answer["ok"] = true;
    answer["pinned"] = pinned;
    writeStorageJSON(response, answer);
}

// The request body is the document itself, so the name, pin and reason travel as request
// parameters.
void createBackup(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    auto document = readDocumentBody(exchange, kStateBodyLimit);
    if (!document) {
        writeError(response, 400, document.error().message());
        return;
    }
    // Trimmed before cutting, so leading spaces do not use up the 80 places. The cut counts code
    // points, not bytes: 80 Cyrillic letters, 160 bytes in UTF-8, are kept whole.
    const std::string name = firstCodePoints(trimSpace(exchange.request.get_param_value("name")), kBackupNameLength);
    const bool pinned = exchange.request.get_param_value("pinned") == "1";
    // The page marks the copy it takes before a restore, so the list can name it in the
    // interface's language; any other value is an ordinary checkpoint.
    const std::string reason = exchange.request.get_param_value("reason") == "pre-restore" ? "pre-restore" : "checkpoint";
    // A protection failure is passed on as the id's error, so it and a failed write share the 500
    // answer below, and nothing is written without protection.
    auto copy = protectDocument(*document);
    Result<std::string> id = copy ? writeBackupWithMetadata(api.BackupDir, *copy, "manual", name, reason, pinned)
                                  : std::unexpected(copy.error());
    if (!id) {
        writeError(response, 500, id.error().message());
        return;
    }
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["id"] = *id;
    answer["ok"] = true;
    writeStorageJSON(response, answer);
}

} // namespace

void handleBackupsAPI(Exchange& exchange, const LocalAPI& api) {
    if (exchange.request.method == "GET") {
        answerListing(exchange, api);
    } else if (exchange.request.method == "POST") {
        changeMaximum(exchange, api);
    } else {
        writeError(exchange.response, 405, "method not allowed");
    }
}

// The pin test must come before the plain POST branch, which takes every other POST: one with an
// unknown action is handled as a new copy.
void handleBackupAPI(Exchange& exchange, const LocalAPI& api) {
    if (exchange.request.method == "GET") {
        answerBackup(exchange, api);
    } else if (exchange.request.method == "POST" && exchange.request.get_param_value("action") == "pin") {
        pinBackup(exchange, api);
    } else if (exchange.request.method == "POST") {
        createBackup(exchange, api);
    } else {
        writeError(exchange.response, 405, "method not allowed");
    }
}

} // namespace quorvel
