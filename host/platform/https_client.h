// An outbound HTTP(S) client for one small POST with a hard time limit. HTTPS verifies the server's
// certificate chain and host name; redirects are never followed.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "../error.h"

namespace quorvel::platform {

struct HttpPostRequest {
    std::string scheme;  // "https" or "http"; the caller decides where plain HTTP is acceptable
    std::string host;    // a name or an address; IPv6 without brackets
    int port = 443;
    std::string target;  // path and query as sent on the request line, beginning with "/"
    std::string contentType;
    std::string body;
    std::chrono::milliseconds timeout{6000};
    // A PEM file of certificates to trust instead of the system's trust store (POSIX only, for
    // tests against a private authority); empty means the system store. Windows always uses the
    // system store and refuses a request that names a file.
    std::filesystem::path trustedCertificates;
};

// Sends one POST and returns the response status (the response body is read and discarded).
// `timeout` bounds the whole exchange: name lookup, connection, TLS handshake, request and
// response. When it runs out the call returns an error at once; the abandoned exchange is cut off
// in the background. Transport, TLS and verification failures are errors; any HTTP status is not.
// POSIX: cpp-httplib with OpenSSL and the system bundle /etc/ssl/certs/ca-certificates.crt
// (OpenSSL's default paths where that file is missing). Windows: WinHTTP with the system proxy.
[[nodiscard]] Result<int> httpPost(const HttpPostRequest& request);

// Runs `exchange` on a thread of its own and waits at most `request.timeout` for its result; the
// error after that names the request. Shared by both systems' httpPost.
[[nodiscard]] Result<int> postWithinLimit(const HttpPostRequest& request, std::function<Result<int>()> exchange);

} // namespace quorvel::platform
