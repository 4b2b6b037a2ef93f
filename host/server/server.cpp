/*
 * Starts the local HTTP server and decides what each request may reach. startServerAt binds the
 * port, creates the two secrets, fills the LocalAPI record and registers the routes before a
 * detached thread begins to listen; the order matters because the record contains the bound port
 * and handlers read it without a lock. Requests then pass through dispatch, which cleans the path,
 * answers the special paths itself and sends table routes through their checks to a handler.
 * ServerRun is shared by the listening thread and the returned stop operation, so neither can
 * outlive it.
 */
#include "server.h"

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../feedback/feedback.h"
#include "../heartbeat.h"
#include "../platform/random.h"
#include "../security/security_manager.h"
#include "../sync/sync_store.h"
#include "../text.h"
#include "connection_loop.h"
#include "handlers.h"

namespace quorvel {
namespace {

// When a route insists on a JSON content type: jsonRequired turns the rule and the request method
// into the flag that handleCommon checks.
enum class JsonBody { Never, ForPost, Always };

struct Route {
    std::string_view path;
    // When true, requireUnlockedSecurity runs ahead of the guard and may answer the request
    // itself.
    bool lockGate;
    JsonBody jsonBody;
    bool refreshesHeartbeat;
    void (*handler)(Exchange&, const LocalAPI&);
};

// The route table. Lock gate first where marked, then the guard, then the heartbeat refresh (the
// heartbeat route itself refreshes only on POST, which its handler does), then the handler. The
// refresh of these routes keeps a pending closing notice: the page's last save travels with it.
constexpr std::array kRoutes{
    Route{"/api/state", true, JsonBody::ForPost, true, handleStateAPI},
    Route{"/api/backups", true, JsonBody::Never, true, handleBackupsAPI},
    Route{"/api/backup", true, JsonBody::ForPost, true, handleBackupAPI},
    Route{"/api/pin", false, JsonBody::ForPost, true, handleSecurityAPI},
    Route{"/api/system", true, JsonBody::Always, false, handleSystemAPI},
    Route{"/api/feedback", true, JsonBody::ForPost, false, handleFeedbackAPI},
    Route{"/api/events", true, JsonBody::ForPost, false, handleProductEventAPI},
    Route{"/api/heartbeat", false, JsonBody::Never, false, handleHeartbeatAPI},
    Route{"/api/window-closing", false, JsonBody::ForPost, false, handleWindowClosingAPI},
    Route{"/api/preferences", true, JsonBody::ForPost, false, handlePreferencesAPI},
    Route{"/api/sync", true, JsonBody::ForPost, false, handleSyncAPI},
};

// default-src is the fallback for resource loads only; base-uri, frame-ancestors and form-action
// do not inherit from it, so dropping one of them lifts that restriction altogether.
const char kContentSecurityPolicy[] =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'; "
    "connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'self'";

httplib::Headers securityHeaders() {
    return {
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Content-Security-Policy", kContentSecurityPolicy},
    };
}

// Reached from dispatch ahead of the route table, so it needs neither token nor cookie and works
// while the PIN lock is on.
void answerHealth(httplib::Response& response) {
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_content(R"({"ok":true,"app":"Quorvel"})", "application/json; charset=utf-8");
}

// The path was already decoded by httplib and must be encoded again, while the query is copied
// from the raw target and keeps its original encoding: "/a//b?x=1" is sent to "/a/b?x=1".
void redirectToCleanPath(const httplib::Request& request, httplib::Response& response, const std::string& cleaned) {
    std::string location = percentEncode(cleaned, "/");
    if (auto query = request.target.find('?'); query != std::string::npos) location += request.target.substr(query);
    response.status = 301;
    response.set_header("Location", location);
}

// Launch exchange: "/" with the right launch_token swaps it for the session cookie.
bool exchangeLaunchSecret(Exchange& exchange, const LocalAPI& api) {
    // False means nothing was written to the response, so the caller goes on to serve the page; a
    // wrong token therefore gets no error of its own.
    if (exchange.request.path != "/" || !exchange.request.has_param("launch_token")) return false;
    if (!constantTimeEquals(exchange.request.get_param_value("launch_token"), api.LaunchSecret)) return false;
    exchange.response.set_header("Set-Cookie", "qv_session=" + api.LaunchSecret + "; Path=/; HttpOnly; SameSite=Strict");
    // The redirect to plain "/" takes the launch token out of the page's address once the cookie
    // holds the secret.
    exchange.response.status = 303;
    exchange.response.set_header("Location", "/");
    return true;
}

bool jsonRequired(JsonBody rule, const std::string& method) {
    return rule == JsonBody::Always || (rule == JsonBody::ForPost && method == "POST");
}

void dispatch(const LocalAPI& api, const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader* body) {
    Exchange exchange(request, response, body);
    // Route lookup compares whole strings, so an unclean path is redirected before anything else
    // is decided. A trailing slash survives cleaning: "/api/state/" is not redirected and does not
    // match "/api/state".
    if (const std::string cleaned = cleanRequestPath(request.path); cleaned != request.path) {
        redirectToCleanPath(request, response, cleaned);
    } else if (request.path == "/api/health") {
        answerHealth(response);
    } else if (request.path == "/bridge.js") {
        if (validLaunchCookie(request, api)) {
            serveBridge(exchange, api);
        } else {
            writeError(response, 403, "forbidden");
        }
    } else {
        const Route* route = nullptr;
        for (const Route& candidate : kRoutes) {
            if (candidate.path == request.path) route = &candidate;
        }
        if (route == nullptr) {
            // Both checks return true when they have already answered the request. The lock gate
            // comes first and short-circuits, so a locked route is refused before handleCommon
            // looks at the token.
            if (!exchangeLaunchSecret(exchange, api)) serveEmbedded(exchange);
        } else if (!(route->lockGate && requireUnlockedSecurity(exchange, api)) &&
                   !handleCommon(exchange, jsonRequired(route->jsonBody, request.method), api)) {
            if (route->refreshesHeartbeat) refreshHeartbeat(api.Heartbeat.get());
            route->handler(exchange, api);
        }
    }
    // Runs after refusals and redirects too, where no handler touched the body; leftover bytes
    // would otherwise be read as the start of the next request on this connection.
    exchange.drainBody();
}

// State of one server run. The mutex guards done, which the listening thread sets once listening
// has ended; finished wakes both the startup wait and the stop operation.
struct ServerRun {
    LoopbackServer server;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::once_flag stopped;
};

// Registers one catch-all per method, leaving path decisions to dispatch. The handlers share
// ownership of the record, so it lives as long as the server that may call them.
void registerRoutes(httplib::Server& server, const std::shared_ptr<const LocalAPI>& api) {
    const httplib::Server::Handler plain = [api](const httplib::Request& request, httplib::Response& response) {
        dispatch(*api, request, response, nullptr);
    };
    const httplib::Server::HandlerWithContentReader streamed =
        [api](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& body) {
            dispatch(*api, request, response, &body);
        };
    const std::string any = ".*";
    server.Get(any, plain);
    server.Options(any, plain);
    server.Post(any, streamed);
    // Takes the requests of this method that httplib does not pass to a content reader; the null
    // reader makes Exchange use request.body instead.
    server.Post(any, plain);
    server.Put(any, streamed);
    server.Put(any, plain);
    server.Patch(any, streamed);
    server.Patch(any, plain);
    server.Delete(any, streamed);
    server.Delete(any, plain);
}

// Splits "host:port"; the port may be 0 for a system-chosen one.
Result<std::pair<std::string, int>> splitListenAddress(const std::string& address) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) return fail("listen " + address + ": missing port in address");
    try {
        return std::pair{address.substr(0, colon), std::stoi(address.substr(colon + 1))};
    } catch (...) {
        return fail("listen " + address + ": invalid port");
    }
}

// The listener is never left open after a failed start.
std::unexpected<Error> failAfterBind(LoopbackServer& server, std::unexpected<Error> failure) {
    server.closeUnservedListener();
    return failure;
}

} // namespace

// 32 random bytes become 64 lowercase hex digits. startServerAt calls it twice, so knowing the API
// token reveals nothing about the launch secret.
Result<std::string> newSessionToken() {
    auto bytes = platform::randomBytes(32);
    if (!bytes) return std::unexpected(bytes.error());
    return lowerHex(*bytes);
}

// Walks every Cookie header and its pairs; the first qv_session found decides, even if a later one
// would match. In "a=1; qv_session=x" the first pair ends at index 3, the next search begins at 4,
// and trimming removes the space before the name.
bool validLaunchCookie(const httplib::Request& request, const LocalAPI& api) {
    const std::size_t headers = request.get_header_value_count("Cookie");
    for (std::size_t index = 0; index < headers; ++index) {
        const std::string cookies = request.get_header_value("Cookie", index);
        std::size_t begin = 0;
        while (begin < cookies.size()) {
            std::size_t end = cookies.find(';', begin);
            if (end == std::string::npos) end = cookies.size();
            const std::string pair = trimSpace(std::string_view(cookies).substr(begin, end - begin));
            if (const auto equals = pair.find('='); equals != std::string::npos && pair.substr(0, equals) == "qv_session") {
                return constantTimeEquals(pair.substr(equals + 1), api.LaunchSecret);
            }
            begin = end + 1;
        }
    }
    return false;
}

// The guard for table routes: true means a refusal has been written and the caller must stop,
// false means the request may proceed. Cache-Control is set before the first check so that
// refusals carry it as well.
bool handleCommon(Exchange& exchange, bool jsonBodyRequired, const LocalAPI& api) {
    auto& response = exchange.response;
    response.set_header("Cache-Control", "no-store");
    // A page opened under another host name that resolves to this machine sends that name here and
    // is refused. The port is part of the comparison.
    if (!equalsIgnoringAsciiCase(exchange.header("Host"), api.Host)) {
        writeError(response, 403, "forbidden host");
        return true;
    }
    std::string origin = exchange.header("Origin");
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    // A missing Origin passes, since browsers omit it on many same-origin requests; the token
    // check still follows. The literal "null" is not empty and is refused.
    if (!origin.empty() && origin != api.BaseURL) {
        writeError(response, 403, "forbidden origin");
        return true;
    }
    std::string token = exchange.header("X-Quorvel-Token");
    // The query parameter counts only when the header is absent or empty; a wrong header is not
    // rescued by a correct parameter.
    if (token.empty()) token = exchange.request.get_param_value("qv_token");
    if (token.empty() || !constantTimeEquals(token, api.Token)) {
        writeError(response, 401, "unauthorized");
        return true;
    }
    if (exchange.request.method == "OPTIONS") {
        writeError(response, 405, "method not allowed");
        return true;
    }
    // A prefix test, so "application/json; charset=utf-8" is accepted too.
    if (jsonBodyRequired && !asciiLower(exchange.header("Content-Type")).starts_with("application/json")) {
        writeError(response, 415, "content type must be application/json");
        return true;
    }
    return false;
}

// Resolves empty, "." and ".." segments without touching the disk; ".." at the root is dropped, so
// the result cannot climb above "/". For "/a//b/../c/" the pieces are a, then b, which is removed
// again, then c, and the kept trailing slash gives "/a/c/".
std::string cleanRequestPath(const std::string& path) {
    if (path.empty()) return "/";
    std::vector<std::string_view> pieces;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view piece = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
            continue;
        }
        pieces.push_back(piece);
    }
    std::string cleaned;
    for (const auto piece : pieces) {
        cleaned.push_back('/');
        cleaned += piece;
    }
    if (cleaned.empty()) return "/";
    if (path.back() == '/') cleaned.push_back('/');
    return cleaned;
}

Result<RunningServer> startServerAt(const std::filesystem::path& dataFolder, const std::string& listenAddress) {
    std::error_code error;
    for (const char* folder : {"Data", "Backups"}) {
        std::filesystem::create_directories(dataFolder / folder, error);
        if (error) return fail("mkdir " + pathToUtf8(dataFolder / folder) + ": " + error.message());
    }
    auto address = splitListenAddress(listenAddress);
    if (!address) return std::unexpected(address.error());

    auto run = std::make_shared<ServerRun>();
    auto& server = run->server;
    // Set before binding: accepted connections inherit it from the listening socket, and without it
    // every answer written in two parts waits for the client's delayed acknowledgement (~40 ms).
    server.set_tcp_nodelay(true);
    // Both branches yield the port actually bound, or a value the next check rejects. Port 0 lets
    // the system choose, and Host and BaseURL must be built from the result because handleCommon
    // compares against them.
    const int port = address->second == 0 ? server.bind_to_any_port(address->first)
                                          : (server.bind_to_port(address->first, address->second) ? address->second : -1);
    if (port <= 0) return fail("listen tcp " + listenAddress + ": bind failed");
    server.widenListenQueue();

    auto token = newSessionToken();
    if (!token) return failAfterBind(server, fail("не удалось защитить локальный API: %w", token.error()));
    auto launchSecret = newSessionToken();
    if (!launchSecret) return failAfterBind(server, fail("launch authentication: %w", launchSecret.error()));
    auto security = newSecurityManager(dataFolder / "Data");
    if (!security) return failAfterBind(server, fail("security initialization: %w", security.error()));

    auto api = std::make_shared<LocalAPI>();
    api->Host = address->first + ":" + std::to_string(port);
    api->BaseURL = "http://" + api->Host;
    api->Token = std::move(*token);
    api->LaunchSecret = std::move(*launchSecret);
    api->DataDir = dataFolder / "Data";
    api->BackupDir = dataFolder / "Backups";
    api->AppBase = dataFolder;
    api->Heartbeat = std::make_shared<HeartbeatTracker>();
    api->Security = std::move(*security);
    api->Sync = std::make_shared<sync::SyncStore>(api->DataDir);

    startPendingFeedbackRetry(dataFolder / "Feedback");
    // Must precede the listening thread: worker threads read the handler lists without a lock.
    registerRoutes(server, api);
    server.set_default_headers(securityHeaders());
    // Time limits and threads are the connection loop's (connection_loop.h).
    server.set_keep_alive_max_count(1'000'000);
    // 40 MiB, twice kStateBodyLimit, so a 25 MiB body still reaches the handler, where Exchange
    // drops the excess and the handler can answer with its own refusal.
    server.set_payload_max_length(kStateBodyLimit * 2);

    // The thread is detached but holds its own reference to run, so the server and mutex stay
    // alive until listening ends, even if stop gave up waiting.
    std::thread([run] {
        run->server.listen_after_bind();
        std::lock_guard lock(run->mutex);
        run->done = true;
        run->finished.notify_all();
    }).detach();
    // Requests are accepted once the accept loop runs; the readiness probe would cope either way,
    // but callers expect a server that answers as soon as it is returned.
    while (!server.is_running()) {
        // is_running sends no notification, hence the 1 ms polling; finished cuts the wait short
        // when listening ends early, and done then turns that into an error.
        std::unique_lock lock(run->mutex);
        if (run->done) return fail("serve " + api->Host + ": listener closed");
        run->finished.wait_for(lock, std::chrono::milliseconds(1));
    }

    StopOperation stop = [run] {
        // Repeated calls do nothing more, and a concurrent caller waits for the first to finish.
        // The wait for the listening thread is capped at 2 seconds, and its predicate covers a
        // thread that ended before the wait began.
        std::call_once(run->stopped, [&run] {
            run->server.stop();
            std::unique_lock lock(run->mutex);
            run->finished.wait_for(lock, std::chrono::seconds(2), [&run] { return run->done; });
        });
    };
    return RunningServer{std::move(stop), std::move(api)};
}

} // namespace quorvel
