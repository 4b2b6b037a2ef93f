// /api/pin: the lock's status, and setting up, unlocking, locking, removing and recovering the PIN.
// The route sits behind the request guard only (never behind the lock gate), so a locked client
// can reach it.
#include <nlohmann/json.hpp>

#include "../server/handlers.h"
#include "../shell_integration.h"
#include "security_manager.h"

namespace quorvel {
namespace {

// In bytes; a body of exactly this size is still accepted.
constexpr std::size_t kPinBodyLimit = 4096;
const char kWrongPin[] = "Неверный PIN-код";

// Members missing from the body stay empty, so a request without an action ends as "unsupported
// action".
struct PinRequest {
    std::string action;
    std::string pin;
    std::string recovery;
};

// One JSON object of at most 4096 bytes whose members, where present, are strings (null reads as
// missing). A longer body is refused rather than cut.
std::optional<PinRequest> decodePinRequest(Exchange& exchange) {
    // Asking for one byte more than the limit tells a body of 4096 bytes, which passes, from a
    // longer one, which is refused.
    const auto body = exchange.readBody(kPinBodyLimit + 1);
    if (!body || body->size() > kPinBodyLimit) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // checks.
    const auto json = nlohmann::json::parse(*body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    PinRequest request;
    // Pairs each member name with the field it fills. Other members of the object are ignored.
    for (auto [name, into] : {std::pair{"action", &request.action}, std::pair{"pin", &request.pin},
                              std::pair{"recovery", &request.recovery}}) {
        const auto member = json.find(name);
        if (member == json.end() || member->is_null()) continue;
        if (!member->is_string()) return std::nullopt;
        *into = member->get<std::string>();
    }
    return request;
}

nlohmann::json statusJSON(const SecurityStatus& status) {
    return {{"enabled", status.enabled},
            {"unlocked", status.unlocked},
            {"failedAttempts", status.failedAttempts},
            {"retryAfter", status.retryAfter}};
}

// Serves both the first setup and a change of PIN. Once a PIN is enabled, the client must have
// unlocked first; otherwise a locked client could get to setup without knowing the PIN.
void answerSetup(Exchange& exchange, const LocalAPI& api, SecurityManager& security, const std::string& pin) {
    if (security.enabled() && !security.isUnlocked()) {
        writeError(exchange.response, 423, "unlock first");
        return;
    }
    auto code = security.setup(pin);
    if (!code) {
        writeError(exchange.response, 400, code.error().message());
        return;
    }
    // The shortcuts are a convenience once the tracker is protected; the PIN is set either way.
    (void)createApplicationShortcuts(api.AppBase, TaskbarCopy::Create);
    // The recovery code goes out in this response, even if creating the shortcuts failed.
    writeJSON(exchange.response, {{"ok", true}, {"recoveryCode", *code}});
}

// Keeps two kinds of failure apart: an error from verify means the check could not be carried out
// and gives 500, while a completed check that rejects the PIN gives 401 or 429.
void answerUnlock(Exchange& exchange, SecurityManager& security, const std::string& pin) {
    auto& response = exchange.response;
    const auto answer = security.verify(pin);
    if (!answer) {
        writeError(response, 500, answer.error().message());
        return;
    }
    if (answer->accepted) {
        writeOK(response);
        return;
    }
    // With a retryAfter of 30 the client gets 429, a Retry-After header of "30" and the same
    // number in the body. With 0 it gets 401 and no header.
    response.status = answer->retryAfter > 0 ? 429 : 401;
    if (answer->retryAfter > 0) response.set_header("Retry-After", std::to_string(answer->retryAfter));
    writeJSON(response, {{"ok", false}, {"retryAfter", answer->retryAfter}, {"error", kWrongPin}});
}

// The request's PIN is not consulted here; being unlocked is what permits the removal.
void answerDisable(Exchange& exchange, SecurityManager& security) {
    if (!security.isUnlocked()) {
        writeError(exchange.response, 423, "unlock first");
        return;
    }
    if (auto removed = security.disable(); !removed) {
        writeError(exchange.response, 500, removed.error().message());
        return;
    }
    writeOK(exchange.response);
}

// The result has two layers: the outer one says whether the check ran, the inner boolean whether
// the code matched. Testing accepted alone would take a wrong code for a right one.
void answerRecover(Exchange& exchange, SecurityManager& security, const std::string& code) {
    const auto accepted = security.recover(code);
    if (!accepted) {
        writeError(exchange.response, 500, accepted.error().message());
    } else if (*accepted) {
        writeOK(exchange.response);
    } else {
        writeError(exchange.response, 401, "invalid recovery code");
    }
}

} // namespace

// Checks the method, then that a security manager exists, and only then reads a body. GET reports
// the status whether locked or not. Lock state is not tested here, so each action that needs an
// unlocked client must test it itself, as setup and disable do.
void handleSecurityAPI(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    const std::string& method = exchange.request.method;
    if (method != "GET" && method != "POST") {
        writeError(response, 405, "method not allowed");
        return;
    }
    if (!api.Security) {
        writeError(response, 500, "security unavailable");
        return;
    }
    SecurityManager& security = *api.Security;
    if (method == "GET") {
        writeJSON(response, {{"ok", true}, {"security", statusJSON(security.status())}});
        return;
    }
    const auto request = decodePinRequest(exchange);
    if (!request) {
        // Oversized bodies, malformed JSON and members of the wrong type all share this answer.
        writeError(response, 400, "invalid json");
    } else if (request->action == "lock") {
        // Locking needs no PIN and no prior unlock.
        security.lock();
        writeOK(response);
    } else if (request->action == "setup") {
        answerSetup(exchange, api, security, request->pin);
    } else if (request->action == "unlock") {
        answerUnlock(exchange, security, request->pin);
    } else if (request->action == "disable") {
        answerDisable(exchange, security);
    } else if (request->action == "recover") {
        // Recovery uses its own member; a PIN sent along is ignored.
        answerRecover(exchange, security, request->recovery);
    } else {
        writeError(response, 400, "unsupported action");
    }
}

} // namespace quorvel
