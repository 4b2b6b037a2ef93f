// Routes whose features have not landed yet answer 501 so the gap is visible to the client and to
// tests. Each feature removes its line here when its real handler arrives.
#include "handlers.h"

namespace quorvel {
namespace {
void notImplemented(Exchange& exchange) { writeError(exchange.response, 501, "not implemented"); }
} // namespace

void handleSecurityAPI(Exchange& exchange, const LocalAPI&) { notImplemented(exchange); }
void handleSystemAPI(Exchange& exchange, const LocalAPI&) { notImplemented(exchange); }

} // namespace quorvel
