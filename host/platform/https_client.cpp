#include "https_client.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace quorvel::platform {
namespace {

struct PendingPost {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<Result<int>> result;
};

} // namespace

Result<int> postWithinLimit(const HttpPostRequest& request, std::function<Result<int>()> exchange) {
    // The exchange runs on its own thread so that one limit covers every phase, name lookup
    // included, which neither library can time out as a whole. The thread keeps what it uses
    // alive after an early return and ends by the library's own limits.
    auto pending = std::make_shared<PendingPost>();
    try {
        std::thread([pending, exchange = std::move(exchange)] {
            auto result = exchange();
            std::lock_guard lock(pending->mutex);
            pending->result = std::move(result);
            pending->finished.notify_all();
        }).detach();
    } catch (const std::system_error& error) {
        return fail(std::string("start relay thread: ") + error.what());
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->finished.wait_for(lock, request.timeout, [&] { return pending->result.has_value(); })) {
        return fail("POST " + request.scheme + "://" + request.host + ":" + std::to_string(request.port) +
                    request.target + ": no answer within " + std::to_string(request.timeout.count()) + " ms");
    }
    return std::move(*pending->result);
}

} // namespace quorvel::platform
