// Waiting for the system to ask the process to end (Linux: SIGTERM or SIGINT; Windows: the
// console's close or Ctrl+C events).
#pragma once

namespace quorvel::platform {

// Call first thing in main, before any thread starts, so the request reaches the waiting thread.
void prepareForTerminationRequest();

// Blocks the calling thread until a termination request arrives.
void waitForTerminationRequest();

} // namespace quorvel::platform
