// /api/state: the client loads the stored document and saves the whole document.
#include "../server/handlers.h"
#include "document_body.h"
#include "state_store.h"

namespace quorvel {
namespace {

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
    auto incoming = readDocumentBody(exchange, kStateBodyLimit);
    if (!incoming) {
        writeError(response, 400, incoming.error().message());
        return;
    }
    const SaveResult result = saveStateDocument(locationsOf(api), *incoming);
    switch (result.outcome) {
    case SaveOutcome::Saved:
        writeOK(response);
        return;
    case SaveOutcome::Stale:
        writeJSON(response, nlohmann::json{{"ok", true}, {"stale", true}});
        return;
    case SaveOutcome::Destructive:
        response.status = 409;
        writeJSON(response, nlohmann::json{{"ok", false}, {"protected", true}, {"reason", result.text}});
        return;
    case SaveOutcome::PreUpdateBackupFailed:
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
