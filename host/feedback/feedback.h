// Problem reports from the client: strict decoding and validation, the limit of 3 reports in any
// 24 hours (the rate file, under one process-wide lock), the installation's client id, tickets,
// the envelope kept as a local copy, and the relay to the feedback service with a queue for the
// reports it could not deliver.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "../error.h"
#include "utc_time.h"

namespace quorvel {

inline constexpr int kFeedbackLimit = 3;
// The form's longest report fits: 6,100 code points over the text fields, each at most six bytes
// once written as JSON (a control character as \u0001; an emoji takes four), plus the selects,
// the date and the member names, stays below 37,000 bytes.
inline constexpr std::size_t kFeedbackBodyLimit = 40960;
inline constexpr std::chrono::hours kFeedbackWindow{24};
inline constexpr std::chrono::seconds kFeedbackRelayTimeout{6};

struct FeedbackRequest {
    std::string category;
    std::string subject;
    std::string steps;
    std::string expected;
    std::string actual;
    std::string frequency;
    std::string occurredAt;
    std::string name;
    std::string contact;
};

// One JSON object holding only the request's members, each a string (null or a missing member is
// an empty text). Anything else, including unknown members, is an error.
[[nodiscard]] Result<FeedbackRequest> decodeFeedbackRequest(std::string_view body);

// Trims every member in place, then tests the rules in the fixed order and returns the user's
// message for the first broken one; nullopt when the report is valid. Lengths count code points.
[[nodiscard]] std::optional<std::string> validateFeedback(FeedbackRequest& request);

struct FeedbackEnvelope {
    std::string ticket;
    std::string clientId;
    std::string createdAt;
    std::string product;
    std::string version;
    std::string category;
    std::string subject;
    std::string steps;
    std::string expected;
    std::string actual;
    std::string frequency;
    std::string occurredAt;  // left out of the JSON when empty
    std::string name;
    std::string contact;
};

[[nodiscard]] FeedbackEnvelope feedbackEnvelope(const FeedbackRequest& request, std::string ticket,
                                                std::string clientId, Instant now);

enum class JsonLayout { Compact, Indented };
// Members in the envelope's fixed order; Indented uses two spaces and ends with a line feed.
[[nodiscard]] std::string encodeFeedbackEnvelope(const FeedbackEnvelope& envelope, JsonLayout layout);
// Reads a stored envelope; unknown members are ignored, members of the wrong kind are an error.
[[nodiscard]] Result<FeedbackEnvelope> parseFeedbackEnvelope(std::string_view text);

// "QV-" and 12 upper-case hex digits from 6 random bytes; "QV-<unix seconds>" if the generator fails.
[[nodiscard]] std::string newTicketID(Instant now);

// Data/feedback-client-id.dat when it holds 32 lowercase hex digits (surrounding white space
// ignored); otherwise a new id from 16 random bytes, written with a line feed.
[[nodiscard]] Result<std::string> feedbackClientID(const std::filesystem::path& dataDir);

// --- the rate window (Data/feedback-rate.json) ---

struct FeedbackSlot {
    bool reserved = false;
    int remaining = 0;                  // after the reservation
    std::chrono::seconds retryAfter{0}; // when not reserved: until the oldest counted report ages out
};

struct FeedbackQuota {
    int remaining = 0;
    std::chrono::seconds retryAfter{0};  // 0 while a report remains, else at least 60
};

// Counts the stored instants after now - 24 h and not after now + 1 min. Below the limit, appends
// `now` and rewrites the file with only the counted instants; at the limit, changes nothing. An
// unreadable file counts as empty; an error means the file could not be written.
[[nodiscard]] Result<FeedbackSlot> reserveFeedbackSlot(const std::filesystem::path& dataDir, Instant now);
// Removes the first stored instant equal to `reserved`; any failure leaves things as they are.
void releaseFeedbackSlot(const std::filesystem::path& dataDir, Instant reserved);
// The quota without writing; a rate file that exists but cannot be read or parsed is an error.
[[nodiscard]] Result<FeedbackQuota> feedbackStatus(const std::filesystem::path& dataDir, Instant now);

// --- local copies, the queue and the relay ---

// Creates the Feedback folder (0700) and writes "<local stamp>-<ticket lowered>.json" in it;
// returns the path of that copy.
[[nodiscard]] Result<std::filesystem::path> writeFeedbackCopy(const std::filesystem::path& feedbackDir, const FeedbackEnvelope& envelope,
                                       Instant now);
// Creates Feedback/Pending (0700) and writes "<ticket lowered>.json" in it.
[[nodiscard]] Status queuePendingFeedback(const std::filesystem::path& feedbackDir, const FeedbackEnvelope& envelope);

// The service's base address: the environment variable QUORVEL_FEEDBACK_URL when set and not
// empty, else the build setting of the same name (empty: no service, reports stay queued).
[[nodiscard]] std::string feedbackServiceAddress();

struct RelayTarget {
    std::string serviceAddress;
    // Certificates to trust instead of the system store (tests with a private authority).
    std::filesystem::path trustedCertificates;
};

// Whether a relay to this address can ever succeed: it parses, and its scheme is "https" or the
// host is 127.0.0.1 or localhost. False means queued reports stay in the queue for good.
[[nodiscard]] bool feedbackDeliveryPossible(std::string_view serviceAddress);

// POSTs the compact envelope to <base>/v1/feedback within 6 seconds; delivered on any 2xx status.
// "https" is required except for the hosts 127.0.0.1 and localhost; otherwise, and for an
// address that does not parse, it fails without touching the network.
[[nodiscard]] Status relayFeedback(const FeedbackEnvelope& envelope, const RelayTarget& target);

// Relays every queued report in name order and deletes each one that was delivered. Unreadable
// or ticketless files are skipped and kept.
void retryPendingFeedback(const std::filesystem::path& feedbackDir, const RelayTarget& target);
// Runs retryPendingFeedback once on a background thread with the configured service address.
void startPendingFeedbackRetry(const std::filesystem::path& feedbackDir);

} // namespace quorvel
