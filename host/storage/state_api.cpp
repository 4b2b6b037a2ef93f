// /api/state: the client loads the stored document and saves the whole document. A save that
// carries the header "X-Quorvel-Intent: delete-all-data" is the settings' explicit wipe: it alone
// may empty a filled document, and only with an empty one; "X-Quorvel-Intent: sync-merge" marks the
// save of a sync merge, which may remove much at once after a pinned copy (state_store.h).
#include "../server/handlers.h"
#include "document_body.h"
#include "state_store.h"

namespace quorvel {
namespace {

constexpr const char* kIntentHeader = "X-Quorvel-Intent";
constexpr const char* kWipeIntent = "delete-all-data";
constexpr const char* kMergeIntent = "sync-merge";

StateLocations locationsOf(const LocalAPI& api) { return {api.DataDir, api.BackupDir}; }

void answerStoredState(Exchange& exchange, const LocalAPI& api) {
    auto stored = loadStateDocument(locationsOf(api));
    if (!stored) {
        writeJSON(exchange.response, nlohmann::json{{"ok", true}, {"state", nullptr}});
        return;
    }
    // The stored bytes go out as they are, never re-encoded.
    const std::string& document = stored->document.bytes();
    std::string body;
    body.reserve(document.size() + 32);
    body += R"({"ok":true,"state":)";
    body += document;
    body += '}';
    exchange.response.status = 200;
    exchange.response.set_content(std::move(body), "application/json; charset=utf-8");
}

void saveState(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    const std::string intent = exchange.header(kIntentHeader);
    const bool wipe = intent == kWipeIntent;
    const bool merged = intent == kMergeIntent;
    auto incoming = readDocumentBody(exchange, kStateBodyLimit);
    if (!incoming) {
        writeError(response, 400, incoming.error().message());
        return;
    }
    // Checked after the body is read, so the client always gets the answer and not a reset.
    if (!intent.empty() && !wipe && !merged) {
        writeError(response, 400, "unsupported intent");
        return;
    }
    const SaveResult result = wipe     ? wipeStateDocument(locationsOf(api), *incoming)
                              : merged ? saveMergedStateDocument(locationsOf(api), *incoming)
                                       : saveStateDocument(locationsOf(api), *incoming);
    switch (result.outcome) {
    case SaveOutcome::Saved:
        if (wipe) {
            writeJSON(response, nlohmann::json{{"ok", true}, {"backup", result.text}});
        } else {
            writeOK(response);
        }
        return;
    case SaveOutcome::NotEmpty:
        writeError(response, 400, result.text);
        return;
    case SaveOutcome::Stale:
        writeJSON(response, nlohmann::json{{"ok", true}, {"stale", true}});
        return;
    case SaveOutcome::Destructive:
        response.status = 409;
        writeJSON(response, nlohmann::json{{"ok", false}, {"protected", true}, {"reason", result.text}});
        return;
    case SaveOutcome::PreUpdateBackupFailed:
    case SaveOutcome::PreWipeBackupFailed:
    case SaveOutcome::PreferencesFailed:
    case SaveOutcome::WriteFailed:
        writeError(response, 500, result.text);
        return;
    }
}

} // namespace

void handleStateAPI(Exchange& exchange, const LocalAPI& api) {
    if (exchange.request.method == "GET") {
        answerStoredState(exchange, api);
    } else if (exchange.request.method == "POST") {
        saveState(exchange, api);
    } else {
        writeError(exchange.response, 405, "method not allowed");
    }
}

} // namespace quorvel
