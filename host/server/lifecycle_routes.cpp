// The page's lifecycle reports: heartbeats and the closing notice. Neither is behind the PIN lock.
#include "../heartbeat.h"
#include "handlers.h"

namespace quorvel {

void handleHeartbeatAPI(Exchange& exchange, const LocalAPI& api) {
    if (exchange.request.method != "POST") {
        writeError(exchange.response, 405, "method not allowed");
        return;
    }
    touchHeartbeat(api.Heartbeat.get());
    writeOK(exchange.response);
}

void handleWindowClosingAPI(Exchange& exchange, const LocalAPI& api) {
    if (exchange.request.method != "POST") {
        writeError(exchange.response, 405, "method not allowed");
        return;
    }
    if (api.Heartbeat) api.Heartbeat->RequestClose();
    writeOK(exchange.response);
}

} // namespace quorvel
