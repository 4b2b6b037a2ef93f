/*
 * Searches chains of errors from the outermost inward and builds new links, each holding its cause
 * through a shared pointer.
 */
#include "error.h"

namespace quorvel {

bool Error::is(std::string_view message) const {
    for (const Error* error = this; error != nullptr; error = error->cause()) {
        if (error->message_ == message) return true;
    }
    return false;
}

std::error_code Error::code() const {
    for (const Error* error = this; error != nullptr; error = error->cause()) {
        // A code of value zero tests false, so errors without a system code are passed over.
        if (error->code_) return error->code_;
    }
    return {};
}

Error Error::wrap(std::string_view format, Error cause) {
    std::string text(format);
    if (auto at = text.find("%w"); at != std::string::npos) {
        text.replace(at, 2, cause.message());
    } else {
        text += ": " + cause.message();
    }
    Error error(std::move(text));
    // Moved only now, because the cause's message was still needed above.
    error.cause_ = std::make_shared<const Error>(std::move(cause));
    return error;
}

} // namespace quorvel
