// Plain reader until protected storage lands: the main file, else the .bak copy, when valid JSON.
#include "state_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quorvel {
namespace {

Result<std::string> readValidJSON(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail("open " + path.string() + ": no such file");
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string text = bytes.str();
    if (!nlohmann::json::accept(text)) return fail("invalid state json");
    return text;
}

} // namespace

Result<std::string> readValidStateFile(const std::filesystem::path& path) {
    auto main = readValidJSON(path);
    if (main) return main;
    auto backup = path;
    backup += ".bak";
    return readValidJSON(backup);
}

} // namespace quorvel
