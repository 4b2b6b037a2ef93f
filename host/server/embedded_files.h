// The client's files compiled into the executable (generated at build time from web/).
#pragma once

#include <span>
#include <string_view>

namespace quorvel {

struct EmbeddedFile {
    std::string_view path;  // "web/index.html", "web/static/app.js", ...
    std::string_view bytes;
};

// Every embedded file, sorted by path.
[[nodiscard]] std::span<const EmbeddedFile> embeddedFiles();

// The file at exactly this path, or nullptr (folders are not entries).
[[nodiscard]] const EmbeddedFile* findEmbeddedFile(std::string_view path);

} // namespace quorvel
