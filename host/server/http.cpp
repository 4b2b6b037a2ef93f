#include "http.h"

#include <charconv>
#include <cstdint>

#include "../text.h"

namespace quorvel {
namespace {

// HTTP/1.1: a request with neither Content-Length nor chunked framing has no body. Reading one
// anyway would wait for the connection to close and then refuse a request already acted on.
bool hasBody(const httplib::Request& request) {
    if (request.has_header("Content-Length")) return true;
    return asciiLower(request.get_header_value("Transfer-Encoding")).find("chunked") != std::string::npos;
}

} // namespace

Status Exchange::receive(std::size_t limit) {
    if (!read_) {
        read_ = true;
        if (body_ != nullptr && !hasBody(request)) {
            bytes_.clear();
        } else if (body_ == nullptr) {
            bytes_ = request.body;
        } else {
            // One allocation for a body whose length is announced (a 1 MiB save would otherwise
            // grow the string a dozen times).
            const std::string announced = request.get_header_value("Content-Length");
            std::uint64_t length = 0;
            std::from_chars(announced.data(), announced.data() + announced.size(), length);
            bytes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(length, limit + 1)));
            // Bytes past the limit are read and dropped: a peer still sending when the server closes
            // the connection (Windows resets it) would otherwise never see the refusal.
            const bool complete = (*body_)([&](const char* data, std::size_t length) {
                const std::size_t room = limit + 1 - std::min(bytes_.size(), limit + 1);
                bytes_.append(data, std::min(room, length));
                return true;
            });
            if (!complete) return fail("read body: connection closed");
        }
    }
    return {};
}

Result<std::string> Exchange::readBody(std::size_t limit) {
    if (auto received = receive(limit); !received) return std::unexpected(received.error());
    return bytes_.substr(0, std::min(bytes_.size(), limit));
}

Result<std::string> Exchange::takeBody(std::size_t limit) {
    if (auto received = receive(limit); !received) return std::unexpected(received.error());
    if (bytes_.size() > limit) bytes_.resize(limit);
    return std::move(bytes_);
}

void Exchange::drainBody() {
    if (read_ || body_ == nullptr || !hasBody(request)) return;
    read_ = true;
    (*body_)([](const char*, std::size_t) { return true; });
}

void writeError(httplib::Response& response, int status, std::string_view text) {
    response.status = status;
    std::string body(text);
    body.push_back('\n');
    response.set_content(body, "text/plain; charset=utf-8");
}

void writeJSON(httplib::Response& response, const nlohmann::json& value) {
    if (response.status == -1) response.status = 200;
    response.set_content(value.dump() + "\n", "application/json; charset=utf-8");
}

void writeOK(httplib::Response& response) { writeJSON(response, nlohmann::json{{"ok", true}}); }

Result<std::string> readJSONBody(Exchange& exchange, std::size_t limit) {
    auto bytes = exchange.readBody(limit + 1);
    if (!bytes) return bytes;
    if (bytes->size() > limit) return fail("JSON слишком большой");
    if (!nlohmann::json::accept(*bytes)) return fail("некорректный JSON");
    return bytes;
}

} // namespace quorvel
