// Decoding and validation of a report as the client sends it.
#include "feedback.h"

#include <array>
#include <nlohmann/json.hpp>

#include "../text.h"

namespace quorvel {
namespace {

// The unnamed namespace keeps this type apart from the envelope's type of the same name.
struct Member {
    std::string_view name;
    std::string FeedbackRequest::*field;
};

// Serves both as the list of members a client may send and as the list of fields to trim. Ticket,
// clientId, createdAt, product and version are not in it, so a request that carries one is
// refused; feedbackEnvelope fills those in.
constexpr std::array kMembers{
    Member{"category", &FeedbackRequest::category},     Member{"subject", &FeedbackRequest::subject},
    Member{"steps", &FeedbackRequest::steps},           Member{"expected", &FeedbackRequest::expected},
    Member{"actual", &FeedbackRequest::actual},         Member{"frequency", &FeedbackRequest::frequency},
    Member{"occurredAt", &FeedbackRequest::occurredAt}, Member{"name", &FeedbackRequest::name},
    Member{"contact", &FeedbackRequest::contact},
};

// Matched byte for byte, letter case included. A choice changed here must change in the client
// too, or its reports are refused.
constexpr std::array<std::string_view, 5> kCategories{"Ошибка", "Предложение", "Непонятный интерфейс",
                                                      "Производительность", "Другое"};
constexpr std::array<std::string_view, 5> kFrequencies{"Один раз", "Иногда", "Часто", "Всегда", "Не применимо"};

// The pointer leads into the constant table and stays valid for the life of the program; null
// means the name is unknown.
const Member* findMember(std::string_view name) {
    for (const Member& member : kMembers) {
        if (member.name == name) return &member;
    }
    return nullptr;
}

template <std::size_t N>
bool oneOf(const std::string& value, const std::array<std::string_view, N>& choices) {
    // Neither list holds an empty string, so a category or frequency that was left out fails here
    // without a check of its own.
    for (const auto choice : choices) {
        if (value == choice) return true;
    }
    return false;
}

bool lengthWithin(const std::string& value, std::size_t minimum, std::size_t maximum) {
    // Counts code points, not bytes: "Ошибка" has length 6 although its UTF-8 takes 12 bytes. Both
    // limits are inclusive.
    const std::size_t length = codePointCount(value);
    return length >= minimum && length <= maximum;
}

// True for empty text, so the caller has to make sure of the length.
bool isDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The value of a date-time-local field: "2026-12-14T09:15" (the form only, as the field sends it).
bool isLocalDateTime(std::string_view text) {
    // The size comes first because the fixed positions after it rely on it. Ranges are not
    // checked: "2026-99-99T99:99" passes.
    return text.size() == 16 && isDigits(text.substr(0, 4)) && text[4] == '-' && isDigits(text.substr(5, 2)) &&
           text[7] == '-' && isDigits(text.substr(8, 2)) && text[10] == 'T' && isDigits(text.substr(11, 2)) &&
           text[13] == ':' && isDigits(text.substr(14, 2));
}

} // namespace

// Checks names and types only. An empty object decodes to a request with empty fields, and
// validateFeedback is what refuses it.
Result<FeedbackRequest> decodeFeedbackRequest(std::string_view body) {
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return fail("feedback request: not a JSON object");
    FeedbackRequest request;
    for (const auto& [name, value] : document.items()) {
        const Member* member = findMember(name);
        if (member == nullptr) return fail("feedback request: unknown member \"" + name + "\"");
        // Null is treated as absent, but only after the name check: an unknown member is refused
        // even when its value is null.
        if (value.is_null()) continue;
        if (!value.is_string()) return fail("feedback request: \"" + name + "\" is not a string");
        request.*(member->field) = value.get<std::string>();
    }
    return request;
}

// Changes the request as well as judging it: the fields stay trimmed, so the envelope must be
// built after this call. The result is the message for the first rule broken, or nullopt when the
// report is acceptable.
std::optional<std::string> validateFeedback(FeedbackRequest& request) {
    // Trimming precedes the length checks so that blanks cannot make up a minimum: a subject of
    // one letter and ten spaces counts as 1, not 11.
    for (const Member& member : kMembers) request.*(member.field) = trimSpace(request.*(member.field));
    if (!oneOf(request.category, kCategories)) return "Выберите тип обращения.";
    if (!lengthWithin(request.subject, 5, 120)) return "Кратко опишите проблему: от 5 до 120 символов.";
    if (!lengthWithin(request.steps, 15, 2500)) return "Опишите шаги воспроизведения: от 15 до 2500 символов.";
    if (!lengthWithin(request.expected, 5, 1200)) return "Опишите ожидаемый результат: от 5 до 1200 символов.";
    if (!lengthWithin(request.actual, 5, 2000)) return "Опишите фактический результат: от 5 до 2000 символов.";
    if (!oneOf(request.frequency, kFrequencies)) return "Укажите, как часто возникает проблема.";
    if (!lengthWithin(request.name, 2, 80)) return "Укажите имя: от 2 до 80 символов.";
    if (!lengthWithin(request.contact, 5, 200)) return "Укажите email или Telegram для уточняющих вопросов.";
    // The one field that may be empty; encodeFeedbackEnvelope then leaves it out.
    if (!request.occurredAt.empty() && !isLocalDateTime(request.occurredAt)) {
        return "Проверьте дату и время возникновения проблемы.";
    }
    return std::nullopt;
}

} // namespace quorvel
