// Every route handler of the local API. The route table of server.cpp runs the lock gate (where the
// table says so), then the guard handleCommon, then the heartbeat refresh, and only then the handler.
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
void handlePreferencesAPI(Exchange& exchange, const LocalAPI& api);    // /api/preferences
void handleSyncAPI(Exchange& exchange, const LocalAPI& api);           // /api/sync

// The page and its assets (any path not in the route table) and the generated bridge script.
void serveEmbedded(Exchange& exchange);
void serveBridge(Exchange& exchange, const LocalAPI& api);

} // namespace quorvel
