// The system asking the host to end (Linux: SIGTERM or SIGINT; Windows: the console's close or
// Ctrl+C events, which a windowless host only sees when started from a console).
#pragma once

namespace quorvel::platform {

// Call first thing in main, before any thread starts, so the request reaches the waiting thread
// (POSIX: the signals are blocked in every thread and taken synchronously; children started by
// platform/process.h get a clean signal mask).
void prepareForTerminationRequest();

// Blocks the calling thread until a termination request arrives.
void waitForTerminationRequest();

} // namespace quorvel::platform
