// /api/sync: sync through a shared folder, for the page. GET answers the status; POST runs one
// action ("configure", "pick-folder", "publish", "read", "disconnect"). Behind the lock gate and the
// guard like the other data routes. Refusals are JSON {"ok":false,"code":…,"error":…}: the code is
// what the page translates, the error a short English text. The passphrase is never logged or
// answered back.
#include <nlohmann/json.hpp>

#include "../platform/folder_picker.h"
#include "../server/handlers.h"
#include "../text.h"
#include "sync_store.h"

namespace quorvel {
namespace {

using nlohmann::json;

// Room for a state document of the largest size the host keeps, with its merge metadata.
constexpr std::size_t kSyncBodyLimit = 48u << 20;

// `code` is only a view, so it must point at text that outlives the answer, as the string literals
// below do.
struct Refusal {
    int status;
    std::string_view code;
};

// The machine-readable code and status of a failure of the store or of a device file.
Refusal refusalOf(const Error& error) {
    const struct {
        std::string_view message;
        Refusal refusal;
    } known[] = {
        {sync::kWrongPassphrase, {422, "wrong-passphrase"}},
        {sync::kDamagedFile, {422, "damaged-file"}},
        {sync::kTruncatedFile, {422, "truncated-file"}},
        {sync::kNewerFormat, {422, "newer-format"}},
        {sync::kPassphraseNeeded, {422, "passphrase-needed"}},
        {sync::kNotConfigured, {409, "not-configured"}},
        {sync::kFolderNotFound, {400, "folder-not-found"}},
        {sync::kWeakPassphrase, {400, "weak-passphrase"}},
        {sync::kInvalidDeviceName, {400, "invalid-device-name"}},
    };
    // Exact messages are tried first. They are the same constants the store fails with, so a new
    // failure without a row here reaches the page as the general "sync-failed" with status 500.
    for (const auto& item : known) {
        if (error.is(item.message)) return item.refusal;
    }
    // Matched by its beginning, because the store adds the underlying cause to this message, such
    // as the folder that could not be opened.
    if (error.message().starts_with(sync::kFolderUnavailable)) return {503, "folder-unavailable"};
    return {500, "sync-failed"};
}

void refuse(httplib::Response& response, int status, std::string_view code, std::string_view text) {
    response.status = status;
    writeJSON(response, {{"ok", false}, {"code", code}, {"error", text}});
}

// Turns a failure of the store into an answer; the other overload is for refusals decided in this
// layer, which have no Error of the store behind them.
void refuse(httplib::Response& response, const Error& error) {
    const Refusal refusal = refusalOf(error);
    refuse(response, refusal.status, refusal.code, error.message());
}

json deviceJSON(const sync::PeerDevice& device) {
    return {{"deviceId", device.deviceId},
            {"name", device.name},
            {"sequence", device.sequence},
            {"publishedAt", device.publishedAt}};
}

// Failures of single files travel inside a successful answer, so only the code of each refusal is
// used and its HTTP status is dropped.
json failuresJSON(const std::vector<sync::PeerFailure>& failures) {
    json list = json::array();
    for (const auto& failure : failures) {
        list.push_back({{"deviceId", failure.deviceId},
                        {"code", refusalOf(failure.error).code},
                        {"error", failure.error.message()}});
    }
    return list;
}

// Sync that is not set up is no error here: the answer has "configured" false and the other fields
// at their defaults. The store answers from its saved configuration without looking into the
// folder, so this also works while the drive is unplugged.
void answerStatus(Exchange& exchange, sync::SyncStore& store) {
    auto status = store.status();
    if (!status) return refuse(exchange.response, status.error());
    json devices = json::array();
    for (const auto& device : status->devices) devices.push_back(deviceJSON(device));
    writeJSON(exchange.response, {{"ok", true},
                                  {"configured", status->configured},
                                  {"folder", status->folder},
                                  {"deviceId", status->deviceId},
                                  {"deviceName", status->deviceName},
                                  {"sequence", status->sequence},
                                  {"publishedAt", status->publishedAt},
                                  {"devices", devices}});
}

// A text member, or nullopt when it is missing or not a text.
std::optional<std::string> textMember(const json& body, const char* name) {
    const auto member = body.find(name);
    if (member == body.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

void configure(Exchange& exchange, sync::SyncStore& store, const json& body) {
    const auto folder = textMember(body, "folder");
    const auto passphrase = textMember(body, "passphrase");
    const auto name = textMember(body, "deviceName");
    // A missing member and one of the wrong type are refused alike; an empty text passes and is
    // judged by the store, where an empty folder ends as "folder-not-found" because it is not an
    // absolute path.
    if (!folder || !passphrase || !name) return refuse(exchange.response, 400, "invalid-request", "invalid json");
    // The passphrase goes on exactly as typed, since a trimmed space would derive another key. The
    // folder is trimmed here, the device name inside the store.
    auto configured = store.configure(pathFromUtf8(trimSpace(*folder)), *passphrase, *name);
    if (!configured) return refuse(exchange.response, configured.error());
    json devices = json::array();
    for (const auto& device : configured->opened) devices.push_back(deviceJSON(device));
    // Success does not mean that each file opened: those that did not are listed under
    // "unreadable" with their own codes.
    writeJSON(exchange.response, {{"ok", true},
                                  {"deviceId", configured->deviceId},
                                  {"devices", devices},
                                  {"unreadable", failuresJSON(configured->unreadable)}});
}

// Only asks for a folder and hands its path to the page. Nothing is stored until the page sends
// that path back with "configure".
void pickFolder(Exchange& exchange) {
    auto picked = platform::pickFolder("Quorvel — папка синхронизации");
    if (!picked) return refuse(exchange.response, 500, "picker-unavailable", picked.error().message());
    // Closing the dialog is an ordinary outcome, so it is answered with "ok" true and no folder.
    if (picked->choice == platform::FolderChoice::Cancelled) {
        return writeJSON(exchange.response, {{"ok", true}, {"cancelled", true}});
    }
    writeJSON(exchange.response, {{"ok", true}, {"cancelled", false}, {"folder", pathToUtf8(picked->folder)}});
}

void publish(Exchange& exchange, sync::SyncStore& store, const json& body) {
    const auto payload = body.find("payload");
    // Must be an object because the reading side treats a record with any other payload as
    // damaged; letting one through would publish a file that no device accepts.
    if (payload == body.end() || !payload->is_object()) {
        return refuse(exchange.response, 400, "invalid-request", "invalid json");
    }
    auto published = store.publish(*payload);
    if (!published) return refuse(exchange.response, published.error());
    writeJSON(exchange.response, {{"ok", true},
                                  {"deviceId", published->deviceId},
                                  {"sequence", published->sequence},
                                  {"publishedAt", published->publishedAt},
                                  {"deviceIdChanged", published->deviceIdChanged}});
}

// `known` maps a device id to the last sequence the page holds. With 4 known for a device, its
// file of sequence 5 is returned and one of sequence 4 is not. A missing or null `known` means the
// page holds nothing, so each readable peer is returned.
void readPeers(Exchange& exchange, sync::SyncStore& store, const json& body) {
    std::map<std::string, std::int64_t> known;
    if (const auto member = body.find("known"); member != body.end() && !member->is_null()) {
        if (!member->is_object()) return refuse(exchange.response, 400, "invalid-request", "invalid json");
        for (const auto& [id, sequence] : member->items()) {
            // One bad entry refuses the whole request, before the store has been asked for
            // anything.
            if (!sequence.is_number_integer()) return refuse(exchange.response, 400, "invalid-request", "invalid json");
            known[id] = sequence.get<std::int64_t>();
        }
    }
    auto read = store.readPeers(known);
    if (!read) return refuse(exchange.response, read.error());
    json peers = json::array();
    for (auto& peer : read->peers) {
        json entry = deviceJSON(peer.device);
        // Moved rather than copied, as a payload can be a whole state document; the loop variable
        // is a non-const reference for this reason.
        entry["payload"] = std::move(peer.payload);
        peers.push_back(std::move(entry));
    }
    writeJSON(exchange.response, {{"ok", true},
                                  {"deviceId", read->deviceId},
                                  {"deviceIdChanged", read->deviceIdChanged},
                                  {"peers", std::move(peers)},
                                  {"failures", failuresJSON(read->failures)}});
}

// "payload" is null when this device has no file in the folder, as before its first publish or
// just after it was given a new id.
void readOwn(Exchange& exchange, sync::SyncStore& store) {
    auto own = store.readOwn();
    if (!own) return refuse(exchange.response, own.error());
    writeJSON(exchange.response, {{"ok", true},
                                  {"deviceId", own->deviceId},
                                  {"deviceIdChanged", own->deviceIdChanged},
                                  {"sequence", own->sequence},
                                  {"payload", own->payload ? std::move(*own->payload) : json(nullptr)}});
}

void runAction(Exchange& exchange, sync::SyncStore& store) {
    // One byte more than the limit is asked for, so that a body of exactly 50331648 bytes passes
    // while a larger one shows itself by its size.
    const auto bytes = exchange.readBody(kSyncBodyLimit + 1);
    if (!bytes) return refuse(exchange.response, 400, "invalid-request", "invalid json");
    if (bytes->size() > kSyncBodyLimit) return refuse(exchange.response, 400, "too-large", "payload too large");
    // Parsing without exceptions gives a discarded value for bad input, which the next line
    // refuses together with arrays and plain values.
    const auto body = json::parse(*bytes, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return refuse(exchange.response, 400, "invalid-request", "invalid json");
    // A missing or non-text action becomes empty, matches no branch and ends as
    // "unsupported-action".
    const auto action = textMember(body, "action").value_or("");
    if (action == "configure") return configure(exchange, store, body);
    if (action == "pick-folder") return pickFolder(exchange);
    if (action == "publish") return publish(exchange, store, body);
    if (action == "read") return readPeers(exchange, store, body);
    if (action == "own") return readOwn(exchange, store);
    if (action == "disconnect") {
        // Disconnecting when nothing is configured also succeeds, because removing a file that is
        // not there is no error.
        if (auto forgotten = store.disconnect(); !forgotten) return refuse(exchange.response, forgotten.error());
        return writeOK(exchange.response);
    }
    refuse(exchange.response, 400, "unsupported-action", "unsupported action");
}

} // namespace

void handleSyncAPI(Exchange& exchange, const LocalAPI& api) {
    // The store is optional in LocalAPI, so it is checked once here and passed on as a reference.
    if (api.Sync == nullptr) return writeError(exchange.response, 500, "sync unavailable");
    if (exchange.request.method == "GET") return answerStatus(exchange, *api.Sync);
    if (exchange.request.method == "POST") return runAction(exchange, *api.Sync);
    writeError(exchange.response, 405, "method not allowed");
}

} // namespace quorvel
