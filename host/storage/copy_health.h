// What became of the automatic copies of the state document: today's daily backup and
// state.json.bak. A save is acknowledged when the document itself is stored, even if a copy could
// not be written; this record keeps that from passing unseen. The first failure of a copy writes
// one startup-log line (a failure repeated by later saves writes none), and the last failure is
// shown in the saves panel until a copy is written again.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "../error.h"

namespace quorvel {

enum class AutomaticCopy { Daily, Fallback };

struct CopyFailure {
    AutomaticCopy copy;
    std::string cause;  // "no-space", "no-access" or "other"
    std::string error;  // the system's text
    std::string at;     // local RFC 3339, whole seconds
};

// Records the outcome of writing `copy` for the state document in `dataFolder` (the Data folder;
// the startup log is the one of the data folder above it). A success clears that copy's failure.
void recordCopyOutcome(const std::filesystem::path& dataFolder, AutomaticCopy copy, const Status& outcome);

// The latest failure of a copy not written again since, if any.
[[nodiscard]] std::optional<CopyFailure> lastCopyFailure(const std::filesystem::path& dataFolder);

// {"copy": "daily"|"fallback", "cause": …, "error": …, "at": …}
[[nodiscard]] nlohmann::ordered_json copyFailureJSON(const CopyFailure& failure);

} // namespace quorvel
