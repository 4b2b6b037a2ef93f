// Reading a JSON document from a request body in one pass: the shared reader's limits and texts
// ("JSON слишком большой", "некорректный JSON"), with the check and the state members read at once.
#pragma once

#include "../server/http.h"
#include "json_document.h"

namespace quorvel {

// Bodies over the limit are read to the end (up to twice the limit) and then refused.
[[nodiscard]] Result<ValidJSON> readDocumentBody(Exchange& exchange, std::size_t limit);

// A JSON answer whose user texts may hold invalid UTF-8 (replaced, never refused): status 200 unless
// already set, the JSON content type, the encoding and one line feed.
void writeStorageJSON(httplib::Response& response, const nlohmann::ordered_json& value);

} // namespace quorvel
