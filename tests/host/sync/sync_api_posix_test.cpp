/*
 * Drives the pick-folder action of /api/sync through a shell script named zenity that is put first
 * in PATH. One test walks through three outcomes in order: a chosen folder, a cancelled dialog and
 * no dialog program at all.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/scoped_environment.h"
#include "storage/storage_http.h"

namespace quorvel {
namespace {

using nlohmann::json;

// A stand-in for the desktop's dialog: records its arguments, answers like zenity does.
void addDialog(const std::filesystem::path& folder, const std::string& answer, int exitCode) {
    const auto script = folder / "zenity";
    // The answer sits in single quotes, so the shell prints $(touch x) as text; an answer must not
    // hold an apostrophe itself. The arguments are saved one per line.
    testing::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (folder / "zenity.args").string() +
                                   "'\nprintf '%s\\n' '" + answer + "'\nexit " + std::to_string(exitCode) + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

TEST(SyncFolderDialog, AnswersTheChosenFolderOrCancelled) {
    testing::TestServer server;
    testing::StorageClient client(server);
    testing::TempFolder programs;
    testing::ScopedEnvironment environment;
    // The server runs in this process, so a PATH set here is the one it searches.
    environment.set("PATH", programs.path().string() + ":/usr/bin:/bin");

    // A name with a space, a quote-like character and Cyrillic: it must come back unchanged.
    const std::string chosen = "/home/user/Яндекс Диск/трекер $(touch x)";
    addDialog(programs.path(), chosen, 0);
    auto answer = client.post("/api/sync", R"({"action":"pick-folder"})");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(json::parse(answer.body), (json{{"ok", true}, {"cancelled", false}, {"folder", chosen}}));
    const std::string arguments = testing::readFile(programs.path() / "zenity.args");
    EXPECT_TRUE(arguments.starts_with("--file-selection\n--directory\n--title=")) << arguments;

    // Exit code 1 means the user cancelled, which is still a 200 answer, without a folder.
    addDialog(programs.path(), "", 1);
    answer = client.post("/api/sync", R"({"action":"pick-folder"})");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(json::parse(answer.body), (json{{"ok", true}, {"cancelled", true}}));

    std::filesystem::remove(programs.path() / "zenity");
    // Without the system folders in PATH an installed zenity cannot be found either.
    environment.set("PATH", programs.path().string());
    answer = client.post("/api/sync", R"({"action":"pick-folder"})");
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(json::parse(answer.body)["code"], "picker-unavailable");
}

} // namespace
} // namespace quorvel
