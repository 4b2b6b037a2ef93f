/*
 * Blocks a waiting thread until a console control event makes the registered handler signal a
 * shared event.
 */
#include "../termination.h"

#include "win32.h"

namespace quorvel::platform {
namespace {

HANDLE terminationEvent() {
    // Manual reset, so a request arriving before the wait still ends it.
    static HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI onConsoleEvent(DWORD) {
    ::SetEvent(terminationEvent());
    return TRUE;
}

} // namespace

void prepareForTerminationRequest() { ::SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void waitForTerminationRequest() {
    ::WaitForSingleObject(terminationEvent(), INFINITE);
}

} // namespace quorvel::platform
