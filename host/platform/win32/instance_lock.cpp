/*
 * Lets one instance at a time hold a name, using a named mutex as the marker. The mutex's
 * existence is the lock: nobody waits on it or owns it, and it vanishes when the last handle
 * closes, even after a crash.
 */
#include "../instance_lock.h"

#include <utility>

#include "win32.h"

namespace quorvel::platform {
namespace {

using CreateMutexWFunction = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR);
using CloseHandleFunction = BOOL(WINAPI*)(HANDLE);

void closeHandle(HANDLE handle) {
    static const auto close = win32::boundFunction<CloseHandleFunction>(L"kernel32.dll", "CloseHandle");
    if (close != nullptr) close(handle);
}

} // namespace

void InstanceLock::release() {
    // The field is reset as its value is taken, so a second release does nothing.
    if (native_ != kNone) closeHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(std::exchange(native_, kNone))));
}

InstanceLockAttempt takeInstanceLock(const std::string& name) {
    InstanceLockAttempt attempt;
    static const auto createMutex = win32::boundFunction<CreateMutexWFunction>(L"kernel32.dll", "CreateMutexW");
    if (createMutex == nullptr) {
        attempt.error = Error("CreateMutexW: not available");
        return attempt;
    }
    // The Local prefix limits the name to the current logon session.
    const std::wstring mutexName = L"Local\\" + win32::wide(name);
    HANDLE handle = createMutex(nullptr, FALSE, mutexName.c_str());
    // Read at once, since a successful call also reports here that the mutex already existed.
    const DWORD lastError = ::GetLastError();
    if (handle == nullptr) {
        // The warning line carries the system's own message.
        const std::string text = win32::systemError("CreateMutexW", lastError).message();
        // Keeps what follows the first colon and space, dropping the call's name.
        attempt.error = Error(text.substr(text.find(": ") + 2));
        return attempt;
    }
    if (lastError == ERROR_ALREADY_EXISTS) {
        // Keeping this handle would hold the name alive after the real holder exits.
        closeHandle(handle);
        attempt.heldElsewhere = true;
        return attempt;
    }
    attempt.lock = InstanceLock(static_cast<long long>(reinterpret_cast<intptr_t>(handle)));
    return attempt;
}

} // namespace quorvel::platform
