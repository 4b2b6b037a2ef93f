// Test helpers for the feedback relay: a stand-in feedback service on a loopback address that
// records what it receives, and a scoped setting of QUORVEL_FEEDBACK_URL.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::testing {

struct ReceivedReport {
    std::string path;
    std::string contentType;
    std::string body;
};

enum class PeerAnswer { Accept, ServerError, Hang };

class FeedbackPeer {
public:
    // Serves on `address` with a system-chosen port; `server` may be an httplib::SSLServer.
    explicit FeedbackPeer(PeerAnswer answer = PeerAnswer::Accept, std::string address = "127.0.0.1",
                          std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)), address_(std::move(address)), answer_(answer) {
        server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); });
        port_ = server_->bind_to_any_port(address_);
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~FeedbackPeer() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    FeedbackPeer(const FeedbackPeer&) = delete;
    FeedbackPeer& operator=(const FeedbackPeer&) = delete;

    [[nodiscard]] bool listening() const { return port_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string address(const std::string& scheme = "http") const {
        return scheme + "://" + address_ + ":" + std::to_string(port_);
    }

    [[nodiscard]] std::vector<ReceivedReport> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Waits until `count` reports have arrived or the time runs out.
    bool waitForReports(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    }

private:
    void serve(const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        received_.push_back({request.path, request.get_header_value("Content-Type"), request.body});
        changed_.notify_all();
        if (answer_ == PeerAnswer::Hang) changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        response.status = answer_ == PeerAnswer::ServerError ? 500 : 201;
        response.set_content("{\"received\":true}", "application/json");
    }

    std::unique_ptr<httplib::Server> server_;
    std::string address_;
    PeerAnswer answer_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedReport> received_;
    bool released_ = false;
};

// Sets QUORVEL_FEEDBACK_URL for the life of the object and puts the previous value back after.
// An empty value counts as not set.
class ScopedFeedbackAddress {
public:
    explicit ScopedFeedbackAddress(const std::string& address) {
        const char* current = std::getenv("QUORVEL_FEEDBACK_URL");
        previous_ = current == nullptr ? "" : current;
        assign(address);
    }
    ~ScopedFeedbackAddress() { assign(previous_); }
    ScopedFeedbackAddress(const ScopedFeedbackAddress&) = delete;
    ScopedFeedbackAddress& operator=(const ScopedFeedbackAddress&) = delete;

private:
    // putenv keeps the pointer, so every text it was given stays alive until the process ends.
    static void assign(const std::string& address) {
        static std::mutex mutex;
        static std::vector<std::unique_ptr<std::string>> texts;
        std::lock_guard lock(mutex);
        texts.push_back(std::make_unique<std::string>("QUORVEL_FEEDBACK_URL=" + address));
        ::putenv(texts.back()->data());
    }

    std::string previous_;
};

// The address of a peer that has just closed: nothing listens there.
inline std::string closedPeerAddress() {
    FeedbackPeer gone;
    return gone.address();
}

} // namespace quorvel::testing
