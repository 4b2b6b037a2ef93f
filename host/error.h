// Result and error types shared by every host module. Nothing in the host throws across a module
// boundary: operations return Result<T>, and an error that wraps another keeps it as its cause.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace quorvel {

class Error {
public:
    Error() = default;
    explicit Error(std::string message) : message_(std::move(message)) {}
    // An error from the system: "what: <system text>", keeping the code so callers can test it.
    Error(std::string_view what, std::error_code code) : message_(std::string(what) + ": " + code.message()), code_(code) {}

    // The full text: this error's message, in which a wrapping error already carries its cause's text.
    [[nodiscard]] const std::string& message() const { return message_; }
    // The wrapped error, or nullptr.
    [[nodiscard]] const Error* cause() const { return cause_.get(); }
    // True when this error or any of its causes has exactly the given message.
    [[nodiscard]] bool is(std::string_view message) const;
    // The system error code of this error or its nearest cause that has one.
    [[nodiscard]] std::error_code code() const;
    // True when the error (or a cause) is the system's "file or folder does not exist".
    [[nodiscard]] bool isNotFound() const { return code() == std::errc::no_such_file_or_directory; }

    // Builds an error whose text is `format` with the first "%w" replaced by the cause's text
    // (or the cause's text appended after ": " when the format has no %w).
    [[nodiscard]] static Error wrap(std::string_view format, Error cause);

private:
    std::string message_;
    std::error_code code_;
    std::shared_ptr<const Error> cause_;
};

template <typename T>
using Result = std::expected<T, Error>;

// Result of an operation that returns nothing but may fail.
using Status = std::expected<void, Error>;

[[nodiscard]] inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error(std::move(message)));
}

[[nodiscard]] inline std::unexpected<Error> fail(std::string_view format, Error cause) {
    return std::unexpected(Error::wrap(format, std::move(cause)));
}

} // namespace quorvel
