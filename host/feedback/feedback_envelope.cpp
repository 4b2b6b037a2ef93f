// The envelope of an accepted report, its ticket and the installation's client id.
#include "feedback.h"

#include <array>
#include <mutex>
#include <nlohmann/json.hpp>

#include "../platform/random.h"
#include "../platform/durable_file.h"
#include "../storage/protected_file.h"
#include "../text.h"
#include "../version.h"

namespace quorvel {
namespace {

// Encoder and parser both walk the table of these pairs, so a field left out of the table is
// neither written nor read back, with no error from either.
struct Member {
    std::string_view name;
    std::string FeedbackEnvelope::*field;
};

// The order of the envelope's JSON members.
constexpr std::array kEnvelopeMembers{
    Member{"ticket", &FeedbackEnvelope::ticket},         Member{"clientId", &FeedbackEnvelope::clientId},
    Member{"createdAt", &FeedbackEnvelope::createdAt},   Member{"product", &FeedbackEnvelope::product},
    Member{"version", &FeedbackEnvelope::version},       Member{"category", &FeedbackEnvelope::category},
    Member{"subject", &FeedbackEnvelope::subject},       Member{"steps", &FeedbackEnvelope::steps},
    Member{"expected", &FeedbackEnvelope::expected},     Member{"actual", &FeedbackEnvelope::actual},
    Member{"frequency", &FeedbackEnvelope::frequency},   Member{"occurredAt", &FeedbackEnvelope::occurredAt},
    Member{"name", &FeedbackEnvelope::name},             Member{"contact", &FeedbackEnvelope::contact},
};

// Counted in hex digits: 16 random bytes give the 32 characters.
constexpr std::size_t kClientIdLength = 32;

// Accepts just the form lowerHex produces. An id with an upper-case digit or 31 characters is
// refused, and feedbackClientID then replaces it with a new one.
bool isClientId(std::string_view text) {
    if (text.size() != kClientIdLength) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Two first reports at the same moment would otherwise each make and store a different id.
std::mutex clientIdMutex;

} // namespace

FeedbackEnvelope feedbackEnvelope(const FeedbackRequest& request, std::string ticket, std::string clientId, Instant now) {
    // Designated initializers must keep the declaration order of the struct's fields, so moving a
    // field there means moving it here too.
    return FeedbackEnvelope{
        .ticket = std::move(ticket),
        .clientId = std::move(clientId),
        .createdAt = formatRFC3339Seconds(now),
        .product = kProductName,
        .version = kProductVersion,
        .category = request.category,
        .subject = request.subject,
        .steps = request.steps,
        .expected = request.expected,
        .actual = request.actual,
        .frequency = request.frequency,
        .occurredAt = request.occurredAt,
        .name = request.name,
        .contact = request.contact,
    };
}

std::string encodeFeedbackEnvelope(const FeedbackEnvelope& envelope, JsonLayout layout) {
    // An ordered_json keeps the order of insertion, which is how the table's order reaches the
    // text; a plain json object would sort its keys.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const Member& member : kEnvelopeMembers) {
        const std::string& value = envelope.*(member.field);
        // An empty occurredAt is left out altogether, while the other empty fields are written as
        // "".
        if (member.field == &FeedbackEnvelope::occurredAt && value.empty()) continue;
        document[std::string(member.name)] = value;
    }
    // With the default handler dump throws on invalid UTF-8. This one puts U+FFFD in place of the
    // bad bytes, so text from a user cannot stop the encoding.
    const auto replace = nlohmann::ordered_json::error_handler_t::replace;
    if (layout == JsonLayout::Compact) return document.dump(-1, ' ', false, replace);
    return document.dump(2, ' ', false, replace) + "\n";
}

Result<FeedbackEnvelope> parseFeedbackEnvelope(std::string_view text) {
    // The last argument turns exceptions off; a syntax error comes back as a discarded value
    // instead.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return fail("feedback envelope: not a JSON object");
    FeedbackEnvelope envelope;
    for (const Member& member : kEnvelopeMembers) {
        const auto found = document.find(std::string(member.name));
        // An absent or null member leaves its field empty, so a parsed envelope may lack a ticket;
        // retryPendingFeedback checks for that. Members outside the table are ignored.
        if (found == document.end() || found->is_null()) continue;
        if (!found->is_string()) return fail("feedback envelope: \"" + std::string(member.name) + "\" is not a string");
        envelope.*(member.field) = found->get<std::string>();
    }
    return envelope;
}

std::string newTicketID(Instant now) {
    // Six bytes become twelve upper-case digits: a first byte of 0x0a starts the ticket as
    // "QV-0A".
    if (auto bytes = platform::randomBytes(6)) {
        std::string hex = lowerHex(*bytes);
        for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return "QV-" + hex;
    }
    // Without random bytes a report still gets a ticket, made of the whole seconds since 1970 in
    // decimal.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
    return "QV-" + std::to_string(seconds);
}

Result<std::string> feedbackClientID(const std::filesystem::path& dataDir) {
    std::lock_guard lock(clientIdMutex);
    const auto path = dataDir / "feedback-client-id.dat";
    if (const auto stored = platform::readWholeFile(path)) {
        // The file ends in a line feed, so the text is trimmed before the check. A missing,
        // unreadable or malformed file falls through to a new id, which is written to the same
        // path.
        if (std::string id = trimSpace(*stored); isClientId(id)) return id;
    }
    auto bytes = platform::randomBytes(kClientIdLength / 2);
    if (!bytes) return fail("feedback client id: %w", bytes.error());
    std::string id = lowerHex(*bytes);
    // The id is returned only once it is stored. Handing it out after a failed write would give
    // the installation a different id at the next call.
    if (auto written = atomicWriteFile(path, id + "\n", kPrivateFile); !written) {
        return fail("feedback client id: %w", written.error());
    }
    return id;
}

} // namespace quorvel
