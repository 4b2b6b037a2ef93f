#include "../termination.h"

#include <csignal>
#include <pthread.h>

namespace quorvel::platform {

namespace {
sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}
} // namespace

void prepareForTerminationRequest() {
    // Blocked in every thread (threads inherit the mask) and taken synchronously by sigwait.
    const sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void waitForTerminationRequest() {
    const sigset_t signals = terminationSignals();
    int received = 0;
    sigwait(&signals, &received);
}

} // namespace quorvel::platform
