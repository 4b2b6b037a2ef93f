/*
 * Does nothing with the message it is given and returns 0.
 */
#include "../start_failure.h"

namespace quorvel::platform {

int reportStartFailure(const std::string&) { return 0; }

} // namespace quorvel::platform
