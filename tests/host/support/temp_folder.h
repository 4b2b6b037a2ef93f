// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace quorvel::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes `bytes` to `path`, creating missing folders.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The whole file, or an empty text when it cannot be read.
[[nodiscard]] std::string readFile(const std::filesystem::path& path);

} // namespace quorvel::testing
