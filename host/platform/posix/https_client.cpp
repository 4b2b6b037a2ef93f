/*
 * Sends one POST over HTTP or HTTPS through httplib and returns the status code or an error text.
 * The client is fully built first, so an unknown scheme or a failed TLS setup is reported before
 * any connection is tried. For https, trust store and expected name go into the TLS context at
 * that stage, because the handshake happens later, inside Post. The exchange itself runs in a
 * closure given to postWithinLimit, which owns all it uses.
 */
#include "../https_client.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <arpa/inet.h>
#include <pthread.h>

#include <csignal>
#include <memory>

namespace quorvel::platform {
namespace {

constexpr const char* kSystemTrustBundle = "/etc/ssl/certs/ca-certificates.crt";

bool isAddressLiteral(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Certificates named in the request replace the system bundle instead of adding to it. An empty
// result means no bundle was found, and set_ca_cert_path is then not called.
std::string trustBundle(const HttpPostRequest& request) {
    if (!request.trustedCertificates.empty()) return request.trustedCertificates.string();
    std::error_code ignored;
    return std::filesystem::exists(kSystemTrustBundle, ignored) ? kSystemTrustBundle : std::string();
}

// A TLS client that checks the chain against the trust store and the certificate's names against
// the host. httplib checks the name itself after the handshake; OpenSSL's own check is added so a
// mismatch also fails the chain verification.
Result<std::shared_ptr<httplib::ClientImpl>> secureClient(const HttpPostRequest& request) {
    auto client = std::make_shared<httplib::SSLClient>(request.host, request.port);
    if (!client->is_valid() || client->ssl_context() == nullptr) return fail("tls: cannot create a TLS context");
    if (const std::string bundle = trustBundle(request); !bundle.empty()) client->set_ca_cert_path(bundle);
    client->enable_server_certificate_verification(true);
    // The parameters still belong to the context and are not freed here. Connections inherit them
    // when they are created, so they must be set before the first request.
    X509_VERIFY_PARAM* parameters = SSL_CTX_get0_param(client->ssl_context());
    const int named = isAddressLiteral(request.host) ? X509_VERIFY_PARAM_set1_ip_asc(parameters, request.host.c_str())
                                                     : X509_VERIFY_PARAM_set1_host(parameters, request.host.c_str(), 0);
    if (named != 1) return fail("tls: cannot verify the host name " + request.host);
    return client;
}

Result<std::shared_ptr<httplib::ClientImpl>> makeClient(const HttpPostRequest& request) {
    std::shared_ptr<httplib::ClientImpl> client;
    if (request.scheme == "https") {
        auto secure = secureClient(request);
        if (!secure) return secure;
        client = std::move(*secure);
    } else if (request.scheme == "http") {
        client = std::make_shared<httplib::ClientImpl>(request.host, request.port);
    } else {
        return fail("unsupported scheme \"" + request.scheme + "\"");
    }
    // The same value limits connecting, reading and writing separately, so these three calls alone
    // do not bound the whole exchange.
    client->set_connection_timeout(request.timeout);
    client->set_read_timeout(request.timeout);
    client->set_write_timeout(request.timeout);
    client->set_keep_alive(false);
    // A redirect is handed back as its own status, such as 302, and the body is not sent on to
    // another address.
    client->set_follow_location(false);
    return client;
}

Result<int> send(httplib::ClientImpl& client, const HttpPostRequest& request) {
    auto result = client.Post(request.target, request.body, request.contentType);
    // Whatever status the server answers counts as a result, so a 404 returns 404; only a failed
    // exchange becomes an error.
    if (result) return result->status;
    std::string text = "POST " + request.scheme + "://" + request.host + ":" + std::to_string(request.port) +
                       request.target + ": " + httplib::to_string(result.error());
    if (result.error() == httplib::Error::SSLServerVerification) {
        // The verification result exists only on the TLS client, while the caller holds the base
        // type.
        if (const auto* secure = dynamic_cast<httplib::SSLClient*>(&client)) {
            text += std::string(" (") + X509_verify_cert_error_string(secure->get_openssl_verify_result()) + ")";
        }
    }
    return fail(text);
}

// TLS writes go through write(2), which raises SIGPIPE when the peer has gone; blocked in this
// thread, the write fails with EPIPE instead of ending the process.
void blockBrokenPipeSignal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

} // namespace

Result<int> httpPost(const HttpPostRequest& request) {
    auto client = makeClient(request);
    if (!client) return std::unexpected(client.error());
    // The closure holds the client and a copy of the request, so it needs nothing from the
    // caller's frame. The signal mask is per thread, hence the block inside the closure.
    return postWithinLimit(request, [client = std::move(*client), request] {
        blockBrokenPipeSignal();
        return send(*client, request);
    });
}

} // namespace quorvel::platform
