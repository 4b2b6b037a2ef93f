// /api/preferences: the page's stored interface preferences. GET answers every entry; POST applies
// one change (set, remove or clear) and answers {"ok":true}, with "refused" {key: reason} when
// some values broke a limit (the others are stored). Behind the lock gate and the guard
// like the other data routes; it never refreshes the heartbeat, because the page sends its last
// change while the window closes and that must not cancel the closing notice.
#include "../storage/preferences_store.h"
#include "handlers.h"

namespace quorvel {
namespace {

// Room for the largest change the limits allow, even with every character escaped in the JSON.
constexpr std::size_t kPreferencesBodyLimit = 2 * 1024 * 1024;

void answerEntries(Exchange& exchange, const LocalAPI& api) {
    const auto entries = readPreferences(api.DataDir);
    if (!entries) return writeError(exchange.response, 500, "preferences storage failed");
    writeJSON(exchange.response, {{"ok", true}, {"entries", *entries}});
}

void applyChange(Exchange& exchange, const LocalAPI& api) {
    const auto body = exchange.readBody(kPreferencesBodyLimit + 1);
    if (!body) return writeError(exchange.response, 400, "invalid json");
    if (body->size() > kPreferencesBodyLimit) return writeError(exchange.response, 400, "preferences too large");
    const auto change = parsePreferenceChange(*body);
    if (!change) return writeError(exchange.response, 400, change.error().message());
    const auto stored = updatePreferences(api.DataDir, *change);
    if (!stored) return writeError(exchange.response, 500, "preferences storage failed");
    if (stored->empty()) return writeOK(exchange.response);
    // What was valid is stored; the page learns which keys were not, and why.
    writeJSON(exchange.response, {{"ok", true}, {"refused", *stored}});
}

} // namespace

void handlePreferencesAPI(Exchange& exchange, const LocalAPI& api) {
    if (exchange.request.method == "GET") return answerEntries(exchange, api);
    if (exchange.request.method == "POST") return applyChange(exchange, api);
    writeError(exchange.response, 405, "method not allowed");
}

} // namespace quorvel
