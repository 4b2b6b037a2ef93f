// The data folder is the user's alone on Linux: what earlier runs left open to other accounts is
// narrowed at start, and links or other owners' entries are not touched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;

// Reads a link's own mode rather than its target's. The mask drops the file type but keeps the
// special bits, so a leftover one would show. A failed lookup gives 0, which matches no expected
// mode here.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PrivateDataFolder, LooserModesAreNarrowedAtStart) {
    TempFolder folder;
    const auto data = folder.path() / "Quorvel";
    const auto outside = folder.path() / "outside.txt";
    writeFile(outside, "not ours to change");
    ::chmod(outside.c_str(), 0644);
    struct Entry {
        fs::path path;
        bool folder;
        unsigned before;  // after: the owner's bits alone
        unsigned after;
    };
    // Each result is the earlier mode with the group and other bits removed: 0775 becomes 0700 and
    // 0604 becomes 0600. No owner bit is added, so 0444 becomes 0400, not 0600.
    const Entry entries[] = {
        {data, true, 0755, 0700},
        {data / "Data", true, 0775, 0700},
        {data / "Backups", true, 0755, 0700},
        {data / "Logs", true, 0755, 0700},
        {data / "Feedback", true, 0777, 0700},
        {data / "Feedback" / "Pending", true, 0755, 0700},
        {data / "Data" / "state.json", false, 0644, 0600},
        {data / "Backups" / "backup-2026-01-01.json", false, 0664, 0600},
        {data / "Logs" / "startup.log", false, 0644, 0600},
        {data / "Feedback" / "Pending" / "report.json", false, 0604, 0600},
        {data / "Data" / "security.dat", false, 0600, 0600},
        {data / "Data" / "readonly.json", false, 0444, 0400},
    };
    for (const auto& entry : entries) {
        if (entry.folder) fs::create_directories(entry.path);
        else writeFile(entry.path, "x");
    }
    // Modes are set once everything exists, since the umask limits modes at creation but not here.
    for (const auto& entry : entries) ::chmod(entry.path.c_str(), entry.before);
    fs::create_symlink(outside, data / "Data" / "link-out");

    ASSERT_TRUE(ensureRuntimeWritable(data));
    for (const auto& entry : entries) {
        EXPECT_EQ(modeOf(entry.path), entry.after) << entry.path;
    }
    // Had the link been followed, its target would now be 0600.
    EXPECT_EQ(modeOf(outside), 0644u) << "a link is not followed";
}

} // namespace
} // namespace quorvel
