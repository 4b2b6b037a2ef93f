/*
 * Reduces a state document to a summary and bases two save decisions on it: whether a save is
 * recent enough and whether it removes too much. The text overloads parse their input on each call
 * and hand the summaries to the overloads that decide. Text that fails to parse counts as a
 * default summary, not as an error.
 */
#include "state_meta.h"

namespace quorvel {
namespace {

StateSummary summaryOf(std::string_view document) {
    auto parsed = ValidJSON::parse(std::string(document));
    return parsed ? parsed->summary() : StateSummary{};
}

std::int64_t contentSum(const StateContentCounts& counts) {
    return counts.habits + counts.goals + counts.money + counts.notes;
}

} // namespace

std::int64_t jsonInt64(const nlohmann::json& value) {
    // Unsigned values also pass is_number_integer, so they must be handled first:
    // 9223372036854775808 is held at INT64_MAX here, where a plain conversion would turn it
    // negative.
    if (value.is_number_integer() && value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return int64FromNumber(value.get<double>());
    if (value.is_string()) return int64FromText(value.get_ref<const std::string&>());
    return 0;
}

std::int64_t jsonTimeMillis(const nlohmann::json& value) {
    return value.is_string() ? timeMillisFromText(value.get_ref<const std::string&>()) : 0;
}

StateSaveMeta stateSaveMeta(std::string_view document) { return summaryOf(document).meta; }
StateContentCounts stateContentCounts(std::string_view document) { return summaryOf(document).counts; }
std::int64_t stateVersion(std::string_view document) { return summaryOf(document).version; }

bool incomingStateIsNewerOrEqual(const StateSummary& stored, const StateSummary& incoming) {
    if (incoming.meta.revision != stored.meta.revision) return incoming.meta.revision > stored.meta.revision;
    // Zero and negative times both count as missing, so -5 against 0 is accepted. With only the
    // incoming time missing, 0 against 1000 is refused below.
    if (incoming.meta.savedAt <= 0 && stored.meta.savedAt <= 0) return true;
    return incoming.meta.savedAt >= stored.meta.savedAt;
}

bool incomingStateIsNewerOrEqual(std::string_view stored, std::string_view incoming) {
    return incomingStateIsNewerOrEqual(summaryOf(stored), summaryOf(incoming));
}

std::string destructiveStateReason(const StateSummary& stored, const StateSummary& incoming) {
    if (stored.counts.habits >= 5 && incoming.counts.habits == 0) {
        return "filled task list cannot be replaced by an empty state";
    }
    // The sum spans all four kinds: 10 items falling to 1 is refused, 10 falling to 2 passes.
    if (contentSum(stored.counts) >= 10 && contentSum(incoming.counts) <= 1) {
        return "most user content disappeared in one save";
    }
    return {};
}

std::string destructiveStateReason(std::string_view stored, std::string_view incoming) {
    return destructiveStateReason(summaryOf(stored), summaryOf(incoming));
}

} // namespace quorvel
