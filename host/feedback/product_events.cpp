/*
 * Records product events posted to the local API as lines of JSON in a log file. The handler
 * drives everything in turn: it checks the method, reads and decodes the body, matches the name
 * against a fixed list, filters the properties, builds the line and appends it. The file is not
 * touched until a request has passed these checks. An unknown event name refuses the request,
 * while an unfit property is dropped without notice. Appends share one mutex, which covers the
 * log's creation as well as the write.
 */
#include "product_events.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <mutex>

#include "../server/handlers.h"
#include "../storage/protected_file.h"
#include "../text.h"
#include "../version.h"

namespace quorvel {
namespace {

// Entries must be lower case: acceptedEventName lowers its input before the search, so an entry
// with a capital could not match.
constexpr std::array<std::string_view, 8> kEventNames{
    "app_open",          "onboarding_started",   "onboarding_completed", "onboarding_skipped",
    "template_selected", "first_task_completed", "feedback_opened",      "feedback_submitted",
};

// In code points, not bytes.
constexpr std::size_t kMaximumPropertyText = 64;
constexpr std::size_t kAppendBuffer = 4096;

std::mutex appendMutex;

// The pattern ^[a-z0-9_]{2,64}$.
bool isPropertyName(std::string_view name) {
    // Only ASCII passes the test below, so bytes and characters are the same count here.
    if (name.size() < 2 || name.size() > 64) return false;
    return std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool isPropertyValue(const nlohmann::json& value) {
    // Null, arrays and objects fall through to the string test and are refused, which keeps the
    // logged properties flat.
    if (value.is_boolean() || value.is_number()) return true;
    return value.is_string() && codePointCount(value.get_ref<const std::string&>()) <= kMaximumPropertyText;
}

std::string encode(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct EventRequest {
    std::string name;
    nlohmann::json properties;
};

// A JSON object; "name" a string and "properties" an object when present (null counts as absent);
// other members are ignored.
std::optional<EventRequest> decodeEventRequest(std::string_view body) {
    const auto document = nlohmann::json::parse(body, nullptr, false);
    // A bare null body passes as a request with no name. The handler then answers "unsupported
    // event", not "invalid json".
    if (document.is_discarded() || !(document.is_object() || document.is_null())) return std::nullopt;
    EventRequest request;
    if (document.is_null()) return request;
    if (const auto name = document.find("name"); name != document.end() && !name->is_null()) {
        if (!name->is_string()) return std::nullopt;
        request.name = name->get<std::string>();
    }
    if (const auto properties = document.find("properties"); properties != document.end() && !properties->is_null()) {
        if (!properties->is_object()) return std::nullopt;
        // Otherwise properties keeps its default, JSON null, which sanitizeEventProperties turns
        // into null in the log.
        request.properties = *properties;
    }
    return request;
}

} // namespace

std::optional<std::string> acceptedEventName(std::string_view name) {
    std::string lowered = asciiLower(trimSpace(name));
    if (std::ranges::find(kEventNames, lowered) == kEventNames.end()) return std::nullopt;
    return lowered;
}

nlohmann::json sanitizeEventProperties(const nlohmann::json& properties) {
    if (!properties.is_object() || properties.empty()) return nullptr;
    nlohmann::json kept = nlohmann::json::object();
    for (const auto& [name, value] : properties.items()) {
        // Counts the properties kept, not those seen, so a dropped one uses up no place. The
        // object is walked in name order: of ten valid properties p0 to p9, p8 and p9 are lost.
        if (kept.size() >= kMaximumEventProperties) break;
        if (isPropertyName(name) && isPropertyValue(value)) kept[name] = value;
    }
    return kept;
}

std::string productEventLine(std::string_view name, const nlohmann::json& properties, Instant at) {
    // Every value goes through encode, which escapes line feeds inside strings, so an event cannot
    // spread over two lines of the log.
    return "{\"at\":" + encode(formatRFC3339Seconds(at)) + ",\"name\":" + encode(std::string(name)) +
           ",\"properties\":" + encode(properties) + ",\"version\":" + encode(kProductVersion) + "}";
}

Status appendProductEvent(const std::filesystem::path& dataDir, const std::string& line) {
    std::lock_guard lock(appendMutex);
    const auto path = dataDir / "product-events.ndjson";
    // A missing log is first created empty with its private mode, which an append stream cannot set.
    std::error_code error;
    // When the check itself fails, nothing is created: writing empty content over a log that does
    // exist would wipe it. The lock matters here too, as a second first append could otherwise
    // replace the file after the first had written its line.
    if (!std::filesystem::exists(path, error) && !error) {
        if (auto created = atomicWriteFile(path, "", kPrivateFile); !created) return created;
    }
    // Declared before the stream so that it is destroyed after it; the stream may still use the
    // buffer while closing.
    char buffer[kAppendBuffer];
    std::ofstream file;
    // Set before open, because libstdc++ ignores a buffer given to a file that is already open.
    file.rdbuf()->pubsetbuf(buffer, sizeof buffer);
    file.open(path, std::ios::binary | std::ios::app);
    if (!file) return fail("open " + pathToUtf8(path) + ": cannot open for appending");
    file << line << '\n';
    // The text may sit in the buffer until now, so a full disk may show only after this flush.
    file.flush();
    if (!file) return fail("write " + pathToUtf8(path) + ": write failed");
    file.close();
    if (!file) return fail("close " + pathToUtf8(path) + ": close failed");
    return {};
}

void handleProductEventAPI(Exchange& exchange, const LocalAPI& api) {
    if (exchange.request.method != "POST") return writeError(exchange.response, 405, "method not allowed");
    const auto body = exchange.readBody(kProductEventBodyLimit);
    // A body that could not be read is answered like malformed JSON, with 400.
    const auto request = body ? decodeEventRequest(*body) : std::nullopt;
    if (!request) return writeError(exchange.response, 400, "invalid json");
    const auto name = acceptedEventName(request->name);
    if (!name) return writeError(exchange.response, 400, "unsupported event");
    const std::string line = productEventLine(*name, sanitizeEventProperties(request->properties), currentInstant());
    // Success is reported only after the line has been appended.
    if (!appendProductEvent(api.DataDir, line)) return writeError(exchange.response, 500, "event storage failed");
    writeOK(exchange.response);
}

} // namespace quorvel
