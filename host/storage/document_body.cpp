#include "document_body.h"

namespace quorvel {

Result<ValidJSON> readDocumentBody(Exchange& exchange, std::size_t limit) {
    // A body over the limit is still read to the end (up to the server's own cap of twice the
    // limit) before it is refused: a connection closed on unread bytes is reset on Windows, and the
    // client would never see the answer.
    auto bytes = exchange.takeBody(2 * limit);
    if (!bytes) return std::unexpected(bytes.error());
    if (bytes->size() > limit) return fail("JSON слишком большой");
    auto document = ValidJSON::parse(std::move(*bytes));
    if (!document) return fail("некорректный JSON");
    return std::move(*document);
}

void writeStorageJSON(httplib::Response& response, const nlohmann::ordered_json& value) {
    if (response.status == -1) response.status = 200;
    response.set_content(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
                         "application/json; charset=utf-8");
}

} // namespace quorvel
