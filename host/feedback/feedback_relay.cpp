// Where accepted reports go: the permanent local copy, the relay to the feedback service, and the
// queue of reports the relay could not deliver, sent again at the next start.
#include "feedback.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "../platform/environment.h"
#include "../platform/https_client.h"
#include "../platform/durable_file.h"
#include "../storage/protected_file.h"
#include "../text.h"

namespace quorvel {
namespace {

constexpr std::string_view kRelayPath = "/v1/feedback";

struct ServiceAddress {
    std::string scheme;  // lowered
    std::string host;    // without brackets
    // Stays 0 when no port is given and the scheme is neither http nor https.
    int port = 0;
    std::string path;    // the base's path, without trailing slashes; may be empty
};

std::optional<int> parsePort(std::string_view text) {
    // Five digits at most also keep the sum below from overflowing an int. "65536" passes this
    // test and fails the range check.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// A letter first, then letters, digits, "+", "-" or ".". The casts matter because the character
// functions are undefined for negative char values.
bool isSchemeText(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    return std::ranges::all_of(text, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Printable ASCII only: the address goes on the request line as it stands.
bool isPlainText(std::string_view text) {
    // Holds for signed and unsigned char alike: a byte from 0x80 up is either negative or above
    // 0x7F, and fails one of the two comparisons. Spaces and line breaks fail the first.
    return std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7F; });
}

// "scheme://host[:port][/path]". Credentials, queries and fragments are not part of a service
// base address and make it unusable.
std::optional<ServiceAddress> parseServiceAddress(std::string_view configured) {
    std::string text = trimSpace(configured);
    while (!text.empty() && text.back() == '/') text.pop_back();
    const auto separator = text.find("://");
    if (separator == std::string::npos || !isPlainText(text)) return std::nullopt;
    if (text.find_first_of("?#@") != std::string::npos) return std::nullopt;
    ServiceAddress address;
    // Lowered once, so the later comparisons with "https" and "http" can be exact.
    address.scheme = asciiLower(text.substr(0, separator));
    if (!isSchemeText(address.scheme)) return std::nullopt;
    const std::string_view rest = std::string_view(text).substr(separator + 3);
    const auto slash = rest.find('/');
    // Without a slash the position is npos, and substr then takes everything that is left.
    std::string_view authority = rest.substr(0, slash);
    address.path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));

    std::string_view portText;
    // Brackets hold an IPv6 address, whose own colons must not be taken for the port's.
    // "[::1]:8443" gives host "::1" and port text "8443".
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        address.host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        // Behind the bracket may stand nothing, or a colon with at least one character: "[::1]x"
        // and "[::1]:" are refused.
        if (!after.empty() && (!after.starts_with(':') || after.size() == 1)) return std::nullopt;
        if (!after.empty()) portText = after.substr(1);
    } else {
        // The first colon splits host and port, so an IPv6 address without brackets fails: "::1"
        // leaves an empty host, and "fe80::1" leaves ":1" as a port.
        const auto colon = authority.find(':');
        address.host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return std::nullopt;
        }
    }
    if (address.host.empty()) return std::nullopt;
    if (!portText.empty()) {
        const auto port = parsePort(portText);
        if (!port) return std::nullopt;
        address.port = *port;
    } else {
        address.port = address.scheme == "https" ? 443 : address.scheme == "http" ? 80 : 0;
    }
    return address;
}

bool isLoopbackName(std::string_view host) { return host == "127.0.0.1" || equalsIgnoringAsciiCase(host, "localhost"); }

// Plain transport only to this machine: anything else must be verified TLS.
bool schemeAllowed(const ServiceAddress& address) { return address.scheme == "https" || isLoopbackName(address.host); }

Status ensurePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // Returns false without an error when the folder already exists. The mode is set only on a
    // folder made here, so an existing one keeps the mode it has.
    const bool created = std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(Error("mkdir " + pathToUtf8(folder), error));
    if (created) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                     error);
        if (error) return std::unexpected(Error("chmod " + pathToUtf8(folder), error));
    }
    return {};
}

// The queue's files in name order: plain entries whose name ends in ".json" in any letter case.
std::vector<std::filesystem::path> pendingFiles(const std::filesystem::path& pendingDir) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    std::filesystem::directory_iterator entries(pendingDir, error);
    // A folder that does not exist lands here too, so a queue never used reads as empty.
    if (error) return files;
    for (const auto& entry : entries) {
        std::error_code kindError;
        // An entry whose kind cannot be determined is passed over like a folder.
        if (entry.is_directory(kindError) || kindError) continue;
        if (asciiLower(pathToUtf8(entry.path().filename())).ends_with(".json")) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes it repeatable. Queued files are named by
    // ticket, which is normally random, so this is not the order in which they were queued.
    std::ranges::sort(files, [](const auto& left, const auto& right) {
        return pathToUtf8(left.filename()) < pathToUtf8(right.filename());
    });
    return files;
}

} // namespace

// Names the file by local time and ticket, as in "20261214-091523-qv-0a1b2c3d4e5f.json", and
// returns its path.
Result<std::filesystem::path> writeFeedbackCopy(const std::filesystem::path& feedbackDir,
                                                const FeedbackEnvelope& envelope, Instant now) {
    if (auto folder = ensurePrivateFolder(feedbackDir); !folder) return std::unexpected(folder.error());
    const auto copy = feedbackDir / (localFileStamp(now) + "-" + asciiLower(envelope.ticket) + ".json");
    auto written = atomicWriteFile(copy, encodeFeedbackEnvelope(envelope, JsonLayout::Indented), kPrivateFile);
    if (!written) return std::unexpected(written.error());
    return copy;
}

Status queuePendingFeedback(const std::filesystem::path& feedbackDir, const FeedbackEnvelope& envelope) {
    // retryPendingFeedback looks in a folder of this same name; the two must change together.
    const auto pendingDir = feedbackDir / "Pending";
    if (auto folder = ensurePrivateFolder(pendingDir); !folder) return folder;
    // The name comes from the ticket alone, so queuing one report twice targets one file and does
    // not make a second.
    return atomicWriteFile(pendingDir / (asciiLower(envelope.ticket) + ".json"),
                           encodeFeedbackEnvelope(envelope, JsonLayout::Indented), kPrivateFile);
}

std::string feedbackServiceAddress() {
    // A variable that is set but empty counts as unset, and the address built into the program
    // applies.
    if (auto configured = platform::environmentVariable("QUORVEL_FEEDBACK_URL"); configured && !configured->empty()) {
        return *configured;
    }
    return QUORVEL_FEEDBACK_URL;
}

// Makes the same two checks as relayFeedback and contacts nobody. False means that relayFeedback
// would fail before sending; true says nothing about whether the service answers.
bool feedbackDeliveryPossible(std::string_view serviceAddress) {
    const auto address = parseServiceAddress(serviceAddress);
    return address && schemeAllowed(*address);
}

// Succeeds only on a 2xx answer. The address is parsed and checked again on each call, so no
// caller has to have asked feedbackDeliveryPossible first.
Status relayFeedback(const FeedbackEnvelope& envelope, const RelayTarget& target) {
    const auto address = parseServiceAddress(target.serviceAddress);
    if (!address) return fail("feedback relay: no usable service address");
    if (!schemeAllowed(*address)) {
        return fail("feedback relay: " + address->scheme + " is allowed only for 127.0.0.1 and localhost");
    }
    const platform::HttpPostRequest request{
        .scheme = address->scheme,
        .host = address->host,
        .port = address->port,
        .target = address->path + std::string(kRelayPath),
        .contentType = "application/json",
        .body = encodeFeedbackEnvelope(envelope, JsonLayout::Compact),
        .timeout = kFeedbackRelayTimeout,
        .trustedCertificates = target.trustedCertificates,
    };
    // An error here means there was no usable answer; an answer with a bad status is a value and
    // is judged below.
    auto status = platform::httpPost(request);
    if (!status) return fail("feedback relay: %w", status.error());
    // A redirect is a failure as well: 302 lies outside the range, and a queued report stays
    // queued.
    if (*status < 200 || *status > 299) return fail("feedback relay: service answered " + std::to_string(*status));
    return {};
}

// Sends each queued report once and goes on after a failure, so one bad file does not hold up the
// rest. Files that cannot be read or parsed, or have no ticket, stay where they are.
void retryPendingFeedback(const std::filesystem::path& feedbackDir, const RelayTarget& target) {
    for (const auto& file : pendingFiles(feedbackDir / "Pending")) {
        const auto text = platform::readWholeFile(file);
        if (!text) continue;
        const auto envelope = parseFeedbackEnvelope(*text);
        if (!envelope || envelope->ticket.empty()) continue;
        if (!relayFeedback(*envelope, target)) continue;
        std::error_code ignored;
        // Removal comes after the accepted relay, so a stop in between leaves the report queued
        // instead of losing it; it is then sent again under the same ticket. The same happens when
        // the removal fails.
        std::filesystem::remove(file, ignored);
    }
}

void startPendingFeedbackRetry(const std::filesystem::path& feedbackDir) {
    try {
        // The folder is captured by value because the detached thread outlives this call and the
        // caller's path. Nothing waits for the thread, so the process may end in the middle of the
        // queue.
        std::thread([feedbackDir] { retryPendingFeedback(feedbackDir, RelayTarget{feedbackServiceAddress(), {}}); })
            .detach();
    } catch (const std::system_error&) {
        // Without a thread the queue simply waits for the next start.
    }
}

} // namespace quorvel
