// The generated bridge script: the saved document, the lock flags, product data, the API token and
// the stored interface preferences; then the page half of web/bridge.js, which puts the preferences
// into browser storage and mirrors later changes to the host; then the lifecycle script that
// attaches the token to API requests and reports the window's life.
#include <nlohmann/json.hpp>

#include "../heartbeat.h"
#include "../security/security_manager.h"
#include "../storage/preferences_store.h"
#include "../storage/protected_file.h"
#include "../text.h"
#include "../version.h"
#include "embedded_files.h"
#include "handlers.h"

namespace quorvel {
namespace {

// Token attachment (every run of the script), then the heartbeat and closing reports (once per page).
constexpr const char* kLifecycleScript = R"JS((function () {
  var token = window.__QUORVEL_API_TOKEN;
  function isLocalApi(address) {
    var url = new URL(address, window.location.href);
    return url.origin === window.location.origin && url.pathname.indexOf("/api/") === 0 ? url : null;
  }
  var nativeFetch = window.fetch;
  if (typeof nativeFetch === "function") {
    window.fetch = function (input, init) {
      try {
        var address = typeof input === "string" ? input : (input && input.url) || String(input);
        if (token && isLocalApi(address)) {
          var options = Object.assign({}, init || {});
          var headers = new Headers(options.headers || (input && typeof input !== "string" && input.headers) || undefined);
          headers.set("X-Quorvel-Token", token);
          options.headers = headers;
          return nativeFetch.call(this, input, options);
        }
      } catch (error) {}
      return nativeFetch.apply(this, arguments);
    };
  }
  var nativeBeacon = navigator.sendBeacon;
  if (typeof nativeBeacon === "function") {
    navigator.sendBeacon = function (address, data) {
      try {
        var url = token && isLocalApi(String(address));
        if (url) {
          url.searchParams.set("qv_token", token);
          return nativeBeacon.call(navigator, url.toString(), data);
        }
      } catch (error) {}
      return nativeBeacon.apply(navigator, arguments);
    };
  }

  if (window.__QUORVEL_WINDOW_LIFECYCLE_INSTALLED === true) return;
  window.__QUORVEL_WINDOW_LIFECYCLE_INSTALLED = true;
  var closingSent = false;
  var armed = false;
  var interval = null;
  var origin = window.location.origin;
  function heartbeat() {
    if (closingSent) return;
    try {
      window.fetch(origin + "/api/heartbeat", { method: "POST", cache: "no-store", keepalive: true })
        .catch(function () {});
    } catch (error) {}
  }
  function startInterval() {
    if (interval === null) interval = window.setInterval(heartbeat, 2500);
  }
  function arm() {
    window.setTimeout(function () { armed = true; }, 1000);
  }
  function announceClosing() {
    if (!armed || closingSent) return;
    closingSent = true;
    if (interval !== null) {
      window.clearInterval(interval);
      interval = null;
    }
    var address = origin + "/api/window-closing";
    if (typeof navigator.sendBeacon === "function") {
      try {
        navigator.sendBeacon(address, new Blob(["{}"], { type: "application/json" }));
        return;
      } catch (error) {}
    }
    try {
      window.fetch(address, {
        method: "POST", body: "{}", keepalive: true, headers: { "Content-Type": "application/json" }
      }).catch(function () {});
    } catch (error) {}
  }
  window.addEventListener("beforeunload", announceClosing, true);
  window.addEventListener("pagehide", announceClosing, true);
  window.addEventListener("pageshow", function () {
    closingSent = false;
    armed = false;
    heartbeat();
    arm();
    startInterval();
  });
  heartbeat();
  arm();
  startInterval();
})();
)JS";

std::string bootState(const LocalAPI& api, bool locked) {
    if (locked) return "null";
    auto stored = readValidStateFile(api.DataDir / "state.json");
    if (!stored || stored->empty()) return "null";
    return std::move(*stored);
}

// The stored preference entries as a JSON object; null while locked (nothing of the store reaches a
// locked page) or when the store cannot be read (the page then leaves its storage as it is).
std::string preferenceEntries(const std::optional<PreferenceEntries>& entries, bool locked) {
    if (locked || !entries) return "null";
    return nlohmann::json(*entries).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Only the language, one of three fixed words, so even the lock screen shows in the chosen language.
std::string preferenceLanguage(const std::optional<PreferenceEntries>& entries) {
    const auto language = entries ? preferredLanguage(*entries) : std::nullopt;
    return language ? nlohmann::json(*language).dump() : "null";
}

std::string_view storageScript() {
    const EmbeddedFile* file = findEmbeddedFile("web/bridge.js");
    return file ? file->bytes : std::string_view{};
}

} // namespace

void serveBridge(Exchange& exchange, const LocalAPI& api) {
    auto& response = exchange.response;
    if (exchange.request.method != "GET" && exchange.request.method != "HEAD") {
        writeError(response, 405, "method not allowed");
        return;
    }
    if (!equalsIgnoringAsciiCase(exchange.header("Host"), api.Host)) {
        writeError(response, 403, "forbidden host");
        return;
    }
    if (asciiLower(trimSpace(exchange.header("Sec-Fetch-Site"))) == "cross-site") {
        writeError(response, 403, "forbidden");
        return;
    }
    touchHeartbeat(api.Heartbeat.get());

    const bool pinEnabled = api.Security && api.Security->enabled();
    const bool locked = pinEnabled && !api.Security->isUnlocked();
    const nlohmann::json runtime = {
        {"version", kDisplayVersion},   {"productVersion", kProductVersion}, {"appVersion", kProductVersion},
        {"productName", kProductName},  {"windowTitle", kWindowTitle},       {"baseURL", api.BaseURL},
    };
    auto stored = readPreferences(api.DataDir);
    const std::optional<PreferenceEntries> preferences = stored ? std::optional(std::move(*stored)) : std::nullopt;
    std::string script;
    script += "window.__QUORVEL_BOOT_STATE=" + bootState(api, locked) + ";\n";
    script += std::string("window.__QUORVEL_SECURITY_LOCKED=") + (locked ? "true" : "false") + ";\n";
    script += std::string("window.__QUORVEL_PIN_ENABLED=") + (pinEnabled ? "true" : "false") + ";\n";
    script += "window.__QUORVEL_RUNTIME=" + runtime.dump() + ";\n";
    script += "window.__QUORVEL_API_TOKEN=" + nlohmann::json(api.Token).dump() + ";\n";
    script += "window.__QUORVEL_API_BASE=window.location.origin;\n";
    script += "window.__QUORVEL_PREFERENCES=" + preferenceEntries(preferences, locked) + ";\n";
    script += "window.__QUORVEL_LANGUAGE=" + preferenceLanguage(preferences) + ";\n";
    script += storageScript();
    script += kLifecycleScript;

    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_content(script, "application/javascript; charset=utf-8");
}

} // namespace quorvel
