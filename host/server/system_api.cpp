// /api/system: the client's requests to the desktop — show the data or log folder, show a short
// system message, switch start at sign-in or read whether it is on. Behind the lock gate and the
// guard (JSON required for every method); nothing is changed before the body has decoded and the
// action is known.
#include <nlohmann/json.hpp>

#include "../platform/autostart.h"
#include "../platform/environment.h"
#include "../shell_integration.h"
#include "../text.h"
#include "handlers.h"

namespace quorvel {
namespace {

constexpr std::size_t kSystemBodyLimit = 8192;
constexpr std::size_t kTitleLimit = 80;
constexpr std::size_t kMessageLimit = 240;

struct SystemRequest {
    std::string action;
    std::string target;
    bool enabled = false;
    std::string title;
    std::string message;
};

// A member of the wrong type fails; a missing or null member keeps its empty value.
template <typename T>
bool readMember(const nlohmann::json& object, const char* name, T& into) {
    const auto member = object.find(name);
    if (member == object.end() || member->is_null()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!member->is_boolean()) return false;
    } else {
        if (!member->is_string()) return false;
    }
    into = member->get<T>();
    return true;
}

// At most 8192 bytes; a longer body is refused rather than cut.
std::optional<SystemRequest> decodeSystemRequest(Exchange& exchange) {
    const auto body = exchange.readBody(kSystemBodyLimit + 1);
    if (!body || body->size() > kSystemBodyLimit) return std::nullopt;
    const auto json = nlohmann::json::parse(*body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    SystemRequest request;
    if (!readMember(json, "action", request.action) || !readMember(json, "target", request.target) ||
        !readMember(json, "enabled", request.enabled) || !readMember(json, "title", request.title) ||
        !readMember(json, "message", request.message)) {
        return std::nullopt;
    }
    return request;
}

Status openFolder(const SystemRequest& request, const LocalAPI& api) {
    if (request.target != "logs") return openSystemPath(api.DataDir);
    const auto logs = api.AppBase / "Logs";
    std::error_code ignored;
    std::filesystem::create_directories(logs, ignored);
    return openSystemPath(logs);
}

// On when the system would start this very executable at sign-in; an entry left by a copy that
// has moved starts nothing of ours, so it reads as off (switching on replaces it).
Result<bool> autoStartIsOn() {
    auto command = platform::autoStartCommand();
    if (!command) return std::unexpected(command.error());
    if (!command->has_value()) return false;
    auto executable = platform::executablePath();
    if (!executable) return std::unexpected(executable.error());
    return **command == "\"" + pathToUtf8(*executable) + "\"";
}

} // namespace

void handleSystemAPI(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    if (exchange.request.method != "POST") {
        writeError(response, 405, "method not allowed");
        return;
    }
    const auto request = decodeSystemRequest(exchange);
    if (!request) {
        writeError(response, 400, "invalid json");
        return;
    }
    Status done;
    if (request->action == "open") {
        done = openFolder(*request, api);
    } else if (request->action == "notify") {
        const std::string title = trimSpace(request->title);
        const std::string message = trimSpace(request->message);
        if (title.empty() || message.empty() || codePointCount(title) > kTitleLimit ||
            codePointCount(message) > kMessageLimit) {
            writeError(response, 400, "invalid notification");
            return;
        }
        done = showSystemNotification(title, message);
    } else if (request->action == "autostart") {
        done = setAutoStart(request->enabled);
        // Success means the system will really do it: an entry written but still switched off
        // (by a policy, or a mark that could not be cleared) is a failure with its reason.
        if (done && request->enabled) {
            const auto on = autoStartIsOn();
            if (!on) {
                done = std::unexpected(on.error());
            } else if (!*on) {
                done = fail("autostart entry is switched off by the system");
            }
        }
    } else if (request->action == "autostart-status") {
        const auto on = autoStartIsOn();
        if (!on) {
            writeError(response, 500, on.error().message());
            return;
        }
        writeJSON(response, {{"ok", true}, {"enabled", *on}});
        return;
    } else {
        writeError(response, 400, "unsupported action");
        return;
    }
    if (!done) {
        writeError(response, 500, done.error().message());
        return;
    }
    response.status = 200;
    response.set_content(R"({"ok":true})", "application/json; charset=utf-8");
}

} // namespace quorvel
