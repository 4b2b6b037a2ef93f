#include "../https_client.h"

#include "win32.h"

#include <winhttp.h>

#include <memory>

namespace quorvel::platform {
namespace {

// Owns one WinHTTP handle (session, connection or request).
class ScopedInternet {
public:
    explicit ScopedInternet(HINTERNET handle) : handle_(handle) {}
    ScopedInternet(const ScopedInternet&) = delete;
    ScopedInternet& operator=(const ScopedInternet&) = delete;
    ~ScopedInternet() {
        if (handle_ != nullptr) ::WinHttpCloseHandle(handle_);
    }
    [[nodiscard]] HINTERNET get() const { return handle_; }
    [[nodiscard]] explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

// WinHTTP's own codes (12000 and up) live in winhttp.dll's message table, not the system's.
Error winHttpError(std::string_view what) {
    const DWORD code = ::GetLastError();
    if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
        return Error(std::string(what) + ": WinHTTP error " + std::to_string(code));
    }
    return win32::systemError(what, code);
}

ScopedInternet openSession() {
    // The automatic proxy setting (Windows 8.1 and later) follows the user's proxy configuration;
    // older systems and Wine fall back to the default proxy setting.
    HINTERNET session = ::WinHttpOpen(L"Quorvel", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0);
    if (session == nullptr) {
        session = ::WinHttpOpen(L"Quorvel", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
    }
    return ScopedInternet(session);
}

// Reads and drops the response body so the exchange completes cleanly.
void discardBody(HINTERNET request) {
    char buffer[4096];
    DWORD read = 0;
    while (::WinHttpReadData(request, buffer, sizeof buffer, &read) && read > 0) {
    }
}

// One blocking exchange; WinHTTP verifies the certificate chain and host name for secure requests
// unless told otherwise, and no option here turns that off.
Result<int> send(const HttpPostRequest& request) {
    const ScopedInternet session = openSession();
    if (!session) return std::unexpected(winHttpError("WinHttpOpen"));
    const int limit = static_cast<int>(request.timeout.count());
    if (!::WinHttpSetTimeouts(session.get(), limit, limit, limit, limit)) {
        return std::unexpected(winHttpError("WinHttpSetTimeouts"));
    }
    const ScopedInternet connection(
        ::WinHttpConnect(session.get(), win32::wide(request.host).c_str(), static_cast<INTERNET_PORT>(request.port), 0));
    if (!connection) return std::unexpected(winHttpError("WinHttpConnect"));
    const DWORD flags = request.scheme == "https" ? WINHTTP_FLAG_SECURE : 0;
    const ScopedInternet exchange(::WinHttpOpenRequest(connection.get(), L"POST", win32::wide(request.target).c_str(),
                                                       nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!exchange) return std::unexpected(winHttpError("WinHttpOpenRequest"));
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ::WinHttpSetOption(exchange.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);

    const std::wstring headers = L"Content-Type: " + win32::wide(request.contentType) + L"\r\n";
    const auto length = static_cast<DWORD>(request.body.size());
    if (!::WinHttpSendRequest(exchange.get(), headers.c_str(), static_cast<DWORD>(-1),
                              const_cast<char*>(request.body.data()), length, length, 0)) {
        return std::unexpected(winHttpError("WinHttpSendRequest"));
    }
    if (!::WinHttpReceiveResponse(exchange.get(), nullptr)) return std::unexpected(winHttpError("WinHttpReceiveResponse"));
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(exchange.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        return std::unexpected(winHttpError("WinHttpQueryHeaders"));
    }
    discardBody(exchange.get());
    return static_cast<int>(status);
}

} // namespace

Result<int> httpPost(const HttpPostRequest& request) {
    if (request.scheme != "https" && request.scheme != "http") return fail("unsupported scheme \"" + request.scheme + "\"");
    if (!request.trustedCertificates.empty()) return fail("a private trust store is not supported on Windows");
    // WinHTTP's limits apply per phase; the shared wait gives the whole exchange one limit.
    return postWithinLimit(request, [request] { return send(request); });
}

} // namespace quorvel::platform
