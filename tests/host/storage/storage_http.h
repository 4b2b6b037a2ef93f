// Helpers for the storage tests that speak HTTP to a real in-process server.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_folder.h"
#include "support/test_server.h"

namespace quorvel::testing {

// Every file below the folder with its bytes, so a test can tell that a request changed nothing.
inline std::map<std::string, std::string> snapshotOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        if (entries->is_regular_file()) {
            files[std::filesystem::relative(entries->path(), folder).generic_string()] = readFile(entries->path());
        }
    }
    return files;
}

inline std::string percentEncoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded += {'%', digits[c >> 4], digits[c & 0x0F]};
        }
    }
    return encoded;
}

// An answer reduced to what the tests compare.
struct Answer {
    int status = 0;
    std::string body;
    std::string contentType;
};

inline Answer answerOf(const httplib::Result& result) {
    if (!result) return {-1, httplib::to_string(result.error()), ""};
    return {result->status, result->body, result->get_header_value("Content-Type")};
}

class StorageClient {
public:
    explicit StorageClient(const TestServer& server) : server_(server), client_(server.client()) {
        // Sending 20 MiB can take a while on a busy machine or under Wine.
        client_->set_write_timeout(std::chrono::seconds(120));
        client_->set_read_timeout(std::chrono::seconds(120));
    }

    Answer get(const std::string& path) { return answerOf(client_->Get(path, server_.authorized())); }
    Answer post(const std::string& path, const std::string& body, const char* type = "application/json") {
        return answerOf(client_->Post(path, server_.authorized(), body, type));
    }
    Answer send(const std::string& method, const std::string& path) {
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = server_.authorized();
        return answerOf(client_->send(request));
    }

private:
    const TestServer& server_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace quorvel::testing
