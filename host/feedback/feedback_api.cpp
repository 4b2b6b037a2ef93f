// /api/feedback: the quota (GET) and accepting a report (POST). Every answer after the guard is
// JSON and never cached, refusals included.
#include <nlohmann/json.hpp>

#include "../server/handlers.h"
#include "../text.h"
#include "feedback.h"

namespace quorvel {
namespace {

constexpr const char* kUnreadableForm = "Не удалось прочитать форму.";
constexpr const char* kRateFailure = "Не удалось проверить лимит отправок.";
constexpr const char* kLimitReached = "Доступно не более 3 обращений за 24 часа.";
constexpr const char* kClientIdFailure = "Не удалось создать идентификатор обращения.";
constexpr const char* kCopyFailure = "Не удалось сохранить обращение.";
constexpr const char* kQueueFailure = "Не удалось поставить обращение в очередь отправки.";
constexpr const char* kMethodRefused = "Метод не поддерживается.";

void answer(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    // The guard has set it already; httplib would add a second header rather than replace it.
    if (!response.has_header("Cache-Control")) response.set_header("Cache-Control", "no-store");
    writeJSON(response, body);
}

void refuse(httplib::Response& response, int status, const std::string& message, nlohmann::json extra = {}) {
    nlohmann::json body{{"ok", false}, {"error", message}};
    if (extra.is_object()) body.update(extra);
    answer(response, status, body);
}

std::filesystem::path feedbackFolder(const LocalAPI& api) { return api.AppBase / "Feedback"; }

void answerStatus(Exchange& exchange, const LocalAPI& api) {
    const auto quota = feedbackStatus(api.DataDir, currentInstant());
    if (!quota) return refuse(exchange.response, 500, kRateFailure);
    answer(exchange.response, 200,
           {{"ok", true}, {"limit", kFeedbackLimit}, {"remaining", quota->remaining},
            {"retryAfterSeconds", quota->retryAfter.count()}});
}

Result<FeedbackRequest> readFeedbackRequest(Exchange& exchange) {
    auto body = exchange.readBody(kFeedbackBodyLimit + 1);
    if (!body) return std::unexpected(body.error());
    if (body->size() > kFeedbackBodyLimit) return fail("feedback request: body too large");
    return decodeFeedbackRequest(*body);
}

void acceptReport(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    auto request = readFeedbackRequest(exchange);
    if (!request) return refuse(response, 400, kUnreadableForm);
    if (const auto broken = validateFeedback(*request)) return refuse(response, 400, *broken);

    const Instant now = currentInstant();
    const auto slot = reserveFeedbackSlot(api.DataDir, now);
    if (!slot) return refuse(response, 500, kRateFailure);
    if (!slot->reserved) {
        return refuse(response, 429, kLimitReached, {{"retryAfterSeconds", slot->retryAfter.count()}});
    }
    // From here on every failure gives the slot back: a report that was not kept uses no quota.
    auto clientId = feedbackClientID(api.DataDir);
    if (!clientId) {
        releaseFeedbackSlot(api.DataDir, now);
        return refuse(response, 500, kClientIdFailure);
    }
    const FeedbackEnvelope envelope = feedbackEnvelope(*request, newTicketID(now), std::move(*clientId), now);
    const auto copy = writeFeedbackCopy(feedbackFolder(api), envelope, now);
    if (!copy) {
        releaseFeedbackSlot(api.DataDir, now);
        return refuse(response, 500, kCopyFailure);
    }
    const std::string serviceAddress = feedbackServiceAddress();
    const bool delivered = relayFeedback(envelope, RelayTarget{serviceAddress, {}}).has_value();
    if (!delivered && !queuePendingFeedback(feedbackFolder(api), envelope)) {
        releaseFeedbackSlot(api.DataDir, now);
        return refuse(response, 500, kQueueFailure);
    }
    // retryAtNextStart and localCopy let the page say truthfully where an undelivered report
    // is and whether it will ever leave the machine (no usable service address: never).
    answer(response, 200,
           {{"ok", true}, {"ticket", envelope.ticket}, {"delivered", delivered}, {"queued", !delivered},
            {"remaining", slot->remaining},
            {"retryAtNextStart", !delivered && feedbackDeliveryPossible(serviceAddress)},
            {"localCopy", pathToUtf8(*copy)}});
}

} // namespace

void handleFeedbackAPI(Exchange& exchange, const LocalAPI& api) {
    const std::string& method = exchange.request.method;
    if (method == "GET") return answerStatus(exchange, api);
    if (method == "POST") return acceptReport(exchange, api);
    refuse(exchange.response, 405, kMethodRefused);
}

} // namespace quorvel
