// Every route handler of the local API. Each runs behind the route table of server.cpp, which
// applies the lock gate first where the table says so; each handler calls handleCommon itself.
#pragma once

#include "http.h"
#include "local_api.h"

namespace quorvel {

void handleStateAPI(Exchange& exchange, const LocalAPI& api);          // /api/state
void handleBackupsAPI(Exchange& exchange, const LocalAPI& api);        // /api/backups
void handleBackupAPI(Exchange& exchange, const LocalAPI& api);         // /api/backup
void handleSecurityAPI(Exchange& exchange, const LocalAPI& api);       // /api/pin
void handleSystemAPI(Exchange& exchange, const LocalAPI& api);         // /api/system
void handleFeedbackAPI(Exchange& exchange, const LocalAPI& api);       // /api/feedback
void handleProductEventAPI(Exchange& exchange, const LocalAPI& api);   // /api/events
void handleHeartbeatAPI(Exchange& exchange, const LocalAPI& api);      // /api/heartbeat
void handleWindowClosingAPI(Exchange& exchange, const LocalAPI& api);  // /api/window-closing

// The page and its assets (any path not in the route table) and the generated bridge script.
void serveEmbedded(Exchange& exchange);
void serveBridge(Exchange& exchange, const LocalAPI& api);

} // namespace quorvel
