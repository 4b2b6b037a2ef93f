// Saves on a disk that fails: a copy that cannot be written (no space, an I/O error) leaves the
// save acknowledged, logs one line per failure and shows in the listing's health until a copy is
// written again; a folder that cannot be flushed after the move fails the save and says that the
// new document is the one served. Faults are injected by standing in for write, fsync and link in
// this test program (calls the host code makes resolve here first), for paths the test names.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>

#include "storage_http.h"

namespace {

struct Fault {
    std::string call;  // "write", "fsync" or "link"
    std::string path;  // a part of the file's path (for fsync of a folder: its path's end)
    int error;
};

std::atomic<bool> armed{false};
std::mutex faultLock;
std::vector<Fault> faults;

std::string pathOf(int descriptor) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The error to fail this call with, or 0.
int injected(std::string_view call, const std::string& path) {
    if (!armed.load()) return 0;
    std::lock_guard lock(faultLock);
    for (const auto& fault : faults) {
        if (fault.call != call) continue;
        const bool matches = call == "fsync" ? path.ends_with(fault.path) : path.find(fault.path) != std::string::npos;
        if (matches) return fault.error;
    }
    return 0;
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

class InjectedFaults {
public:
    explicit InjectedFaults(std::vector<Fault> list) {
        std::lock_guard lock(faultLock);
        faults = std::move(list);
        armed = true;
    }
    ~InjectedFaults() {
        armed = false;
        std::lock_guard lock(faultLock);
        faults.clear();
    }
};

} // namespace

extern "C" ssize_t write(int descriptor, const void* data, size_t size) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (armed.load() && descriptor > 2) {
        if (const int error = injected("write", pathOf(descriptor))) {
            errno = error;
            return -1;
        }
    }
    return next(descriptor, data, size);
}

extern "C" int fsync(int descriptor) {
    static const auto next = real<int (*)(int)>("fsync");
    if (const int error = injected("fsync", pathOf(descriptor))) {
        errno = error;
        return -1;
    }
    return next(descriptor);
}

extern "C" int link(const char* existing, const char* name) {
    static const auto next = real<int (*)(const char*, const char*)>("link");
    if (const int error = injected("link", name)) {
        errno = error;
        return -1;
    }
    return next(existing, name);
}

namespace quorvel {
namespace {

using testing::StorageClient;
using testing::TestServer;

class CopyFailures : public ::testing::Test {
protected:
    int save(int revision) {
        const auto answer = client.post("/api/state", R"({"revision":)" + std::to_string(revision) + "}");
        lastBody = answer.body;
        return answer.status;
    }
    std::string served() { return client.get("/api/state").body; }
    nlohmann::json health() { return nlohmann::json::parse(client.get("/api/backups").body)["health"]; }
    std::vector<std::string> logLines(std::string_view containing) {
        std::vector<std::string> lines;
        std::istringstream log(testing::readFile(server.dataFolder() / "Logs" / "startup.log"));
        for (std::string line; std::getline(log, line);) {
            if (line.find(containing) != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    TestServer server;
    StorageClient client{server};
    std::string lastBody;
};

TEST_F(CopyFailures, TodaysCopyNotWrittenIsLoggedOnceAndShownUntilACopySucceeds) {
    ASSERT_EQ(save(1), 200);
    {
        InjectedFaults full({{"write", "/Backups/.backup-", ENOSPC}});
        EXPECT_EQ(save(2), 200) << "the document itself is stored: " << lastBody;
        EXPECT_EQ(save(3), 200) << lastBody;
        EXPECT_EQ(served(), R"({"ok":true,"state":{"revision":3}})");
        const auto failure = health()["copyFailure"];
        EXPECT_EQ(failure["copy"], "daily");
        EXPECT_EQ(failure["cause"], "no-space");
        EXPECT_NE(failure["error"].get<std::string>().find("No space left on device"), std::string::npos) << failure;
        EXPECT_FALSE(failure["at"].get<std::string>().empty());
        const auto lines = logLines("daily backup not written: ");
        ASSERT_EQ(lines.size(), 1u) << "one line for the failure, none for the save that met it again";
        EXPECT_NE(lines[0].find("No space left on device"), std::string::npos) << lines[0];
    }
    ASSERT_EQ(save(4), 200);
    EXPECT_FALSE(health().contains("copyFailure")) << "a copy written clears the failure";

    InjectedFaults broken({{"write", "/Backups/.backup-", EIO}});
    ASSERT_EQ(save(5), 200);
    EXPECT_EQ(health()["copyFailure"]["cause"], "other");
    EXPECT_EQ(logLines("daily backup not written: ").size(), 2u) << "a new failure after a success is logged again";
}

TEST_F(CopyFailures, AFallbackCopyNotWrittenIsShownTooAndTheSaveStands) {
    ASSERT_EQ(save(1), 200);
    {
        InjectedFaults full({{"link", "state.json.bak", ENOSPC}, {"write", "/Data/.state.json.bak.", ENOSPC}});
        EXPECT_EQ(save(2), 200) << lastBody;
        EXPECT_EQ(served(), R"({"ok":true,"state":{"revision":2}})");
        const auto failure = health()["copyFailure"];
        EXPECT_EQ(failure["copy"], "fallback");
        EXPECT_EQ(failure["cause"], "no-space");
        EXPECT_EQ(logLines("state.json.bak not written: ").size(), 1u);
    }
    ASSERT_EQ(save(3), 200);
    EXPECT_FALSE(health().contains("copyFailure"));
}

// A failed folder flush comes after the move: the new document is in place and served, which the
// refusal says; a failed write of the document itself leaves the previous one served.
TEST_F(CopyFailures, ASaveWhoseFolderFlushOrWriteFailsIsRefusedAndSaysWhatIsServed) {
    const struct {
        const char* name;
        Fault fault;
        bool newDocumentServed;
    } cases[] = {
        {"folder flush after the move", {"fsync", "/Data", EIO}, true},
        {"write of the document", {"write", "/Data/.state.json.", ENOSPC}, false},
    };
    int revision = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(save(revision), 200);
        const std::string before = served();
        {
            InjectedFaults fault({c.fault});
            EXPECT_EQ(save(revision + 1), 500);
        }
        EXPECT_EQ(lastBody.find("the new document is stored and served") != std::string::npos, c.newDocumentServed) << lastBody;
        EXPECT_EQ(served(), c.newDocumentServed ? R"({"ok":true,"state":{"revision":)" + std::to_string(revision + 1) + "}}" : before);
        revision += 2;
    }
}

} // namespace
} // namespace quorvel
