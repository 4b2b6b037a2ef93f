#include "document_body.h"

namespace quorvel {

Result<ValidJSON> readDocumentBody(Exchange& exchange, std::size_t limit) {
    auto bytes = exchange.readBody(limit + 1);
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
