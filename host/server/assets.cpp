/*
 * Answers GET and HEAD requests with client files built into the program. serveEmbedded turns the
 * request path into an embedded name, looks that up and adds the content type for its extension; a
 * refused path and an unknown file get the same 404.
 */
#include "assets.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "embedded_files.h"
#include "handlers.h"
#include "server.h"

namespace quorvel {

std::optional<std::string> embeddedAssetPath(std::string_view urlPath) {
    std::string path(urlPath);
    // Backslashes are turned first, so that the loop below also sees the ".." in "a\..\b".
    std::ranges::replace(path, '\\', '/');
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        // Only a whole piece equal to ".." is refused, so a name such as "a..b" passes. The test
        // runs before cleaning, which could otherwise resolve the piece and hide it.
        if (path.compare(begin, end - begin, "..") == 0 && end - begin == 2) return std::nullopt;
        begin = end + 1;
    }
    std::string cleaned = cleanRequestPath("/" + path);
    if (cleaned.size() > 1 && cleaned.back() == '/') cleaned.pop_back();
    cleaned.erase(0, 1);
    // The root path has become empty by now and maps to web/index.html.
    if (cleaned.empty() || cleaned == ".") cleaned = "index.html";
    return "web/" + cleaned;
}

std::string_view contentTypeFor(std::string_view fileName) {
    // Keys must be lower case, because only the extension of the file name is lowered in the
    // comparison.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> types{{
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".md", "text/markdown; charset=utf-8"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
        {".woff2", "font/woff2"},
        {".webp", "image/webp"},
        {".jpg", "image/jpeg"},
        {".map", "application/json"},
    }};
    const std::size_t separator = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last separator belongs to a folder: "web/v1.2/readme" has no extension.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return {};
    // The last dot decides, so "app.js.map" is looked up as ".map".
    const std::string_view extension = fileName.substr(dot);
    for (const auto& [known, type] : types) {
        if (known.size() == extension.size() &&
            std::ranges::equal(known, extension, [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
            return type;
        }
    }
    return {};
}

void serveEmbedded(Exchange& exchange) {
    auto& response = exchange.response;
    if (exchange.request.method != "GET" && exchange.request.method != "HEAD") {
        writeError(response, 405, "method not allowed");
        return;
    }
    const auto path = embeddedAssetPath(exchange.request.path);
    const EmbeddedFile* file = path ? findEmbeddedFile(*path) : nullptr;
    if (file == nullptr) {
        writeError(response, 404, "404 page not found");
        return;
    }
    response.set_header("Cache-Control", "no-store, no-cache, must-revalidate");
    const std::string_view type = contentTypeFor(file->path);
    // httplib drops the body of HEAD answers itself and keeps the headers.
    response.status = 200;
    response.set_content(std::string(file->bytes), std::string(type));
    // Has to follow set_content, which sets the header; without the erase an unknown extension
    // would send an empty Content-Type.
    if (type.empty()) response.headers.erase("Content-Type");
}

} // namespace quorvel
