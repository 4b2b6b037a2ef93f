// One request and its answer as the handlers see them: the parsed request, the response being
// built, and bounded access to the body. Plus the shared answer writers: plain-text refusals and
// JSON answers.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "../error.h"

namespace quorvel {

class Exchange {
public:
    // `body` is null for requests whose body httplib has already read into request.body.
    Exchange(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* body)
        : request(request), response(response), body_(body) {}

    const httplib::Request& request;
    httplib::Response& response;

    // Returns at most `limit` bytes of the body; the rest is read and dropped, so the connection
    // stays usable and the peer always gets the answer. Reading twice returns the same bytes.
    [[nodiscard]] Result<std::string> readBody(std::size_t limit);
    // The same bytes handed over without a copy; the exchange keeps none of them afterwards.
    [[nodiscard]] Result<std::string> takeBody(std::size_t limit);
    // Reads and discards what the handler left of the body, so the connection can be reused.
    void drainBody();

    [[nodiscard]] std::string header(const std::string& name) const { return request.get_header_value(name); }

private:
    Status receive(std::size_t limit);

    const httplib::ContentReader* body_;
    bool read_ = false;
    std::string bytes_;
};

// A refusal: the status, "text/plain; charset=utf-8" and the text plus one line feed.
void writeError(httplib::Response& response, int status, std::string_view text);

// A JSON answer: status 200 unless one was already set, "application/json; charset=utf-8", the
// value's encoding (object members in name order) and one line feed.
void writeJSON(httplib::Response& response, const nlohmann::json& value);

// {"ok":true} as a JSON answer.
void writeOK(httplib::Response& response);

// Reads a JSON document of at most `limit` bytes: "JSON слишком большой" beyond the limit,
// "некорректный JSON" when the bytes are not exactly one JSON value; otherwise the bytes unchanged.
[[nodiscard]] Result<std::string> readJSONBody(Exchange& exchange, std::size_t limit);

inline constexpr std::size_t kStateBodyLimit = 20 * 1024 * 1024;

} // namespace quorvel
