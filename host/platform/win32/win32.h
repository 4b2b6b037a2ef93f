// The one door to <windows.h>: sets the Windows version and lean-header switches, converts text
// between UTF-8 and UTF-16, turns error codes into text, and owns the RAII wrappers for handles,
// registry keys, COM pointers and LocalFree buffers, so every path releases what it took.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <windows.h>

#include <bcrypt.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "../../error.h"

namespace quorvel::platform::win32 {

[[nodiscard]] std::wstring wide(std::string_view utf8);
[[nodiscard]] std::string utf8(std::wstring_view wide);

// "what: <system text>" for a Win32 error code (the one place that formats system messages).
[[nodiscard]] Error systemError(std::string_view what, DWORD code);
[[nodiscard]] inline Error lastError(std::string_view what) { return systemError(what, ::GetLastError()); }

// "what: 0x<status>" for a CNG (BCrypt) status code.
[[nodiscard]] Error ntStatusError(std::string_view what, NTSTATUS status);

// "what: 0x<result>" for a COM result code.
[[nodiscard]] Error resultError(std::string_view what, HRESULT result);

// Looks a function up by name in a system library, loading the library on first use.
// Returns nullptr when the library or the function is missing.
template <typename Function>
[[nodiscard]] Function boundFunction(const wchar_t* library, const char* name) {
    HMODULE module = ::GetModuleHandleW(library);
    if (module == nullptr) module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// A program of the system: `SystemFolder` is System32 (taskkill.exe), `WindowsFolder` the Windows
// folder itself (explorer.exe). Always a full path, so a file of the same name in the current folder
// or on PATH can never stand in for it.
enum class ProgramFolder { SystemFolder, WindowsFolder };
[[nodiscard]] Result<std::filesystem::path> systemProgram(ProgramFolder folder, const wchar_t* name);

// Owns a kernel HANDLE (either INVALID_HANDLE_VALUE or nullptr means none).
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~ScopedHandle() { reset(); }

    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle = nullptr) {
        if (valid()) ::CloseHandle(handle_);
        handle_ = handle;
    }
    [[nodiscard]] HANDLE release() { return std::exchange(handle_, nullptr); }

private:
    HANDLE handle_ = nullptr;
};

// Owns an open registry key.
class ScopedKey {
public:
    ScopedKey() = default;
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    ~ScopedKey() {
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    [[nodiscard]] HKEY get() const { return key_; }
    [[nodiscard]] HKEY* out() { return &key_; }

private:
    HKEY key_ = nullptr;
};

// Owns a buffer that the system allocated with LocalAlloc (DPAPI results, FormatMessage text).
template <typename T>
class ScopedLocal {
public:
    ScopedLocal() = default;
    explicit ScopedLocal(T* pointer) : pointer_(pointer) {}
    ScopedLocal(const ScopedLocal&) = delete;
    ScopedLocal& operator=(const ScopedLocal&) = delete;
    ~ScopedLocal() {
        if (pointer_ != nullptr) ::LocalFree(pointer_);
    }
    [[nodiscard]] T* get() const { return pointer_; }
    [[nodiscard]] T** out() { return &pointer_; }

private:
    T* pointer_ = nullptr;
};

// Owns one reference to a COM interface.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    [[nodiscard]] T* get() const { return pointer_; }
    [[nodiscard]] T* operator->() const { return pointer_; }
    [[nodiscard]] T** out() { return &pointer_; }
    [[nodiscard]] void** outVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    T* pointer_ = nullptr;
};

// Owns a CNG algorithm provider handle.
class ScopedAlgorithm {
public:
    ScopedAlgorithm() = default;
    ScopedAlgorithm(const ScopedAlgorithm&) = delete;
    ScopedAlgorithm& operator=(const ScopedAlgorithm&) = delete;
    ~ScopedAlgorithm() {
        if (handle_ != nullptr) ::BCryptCloseAlgorithmProvider(handle_, 0);
    }
    [[nodiscard]] BCRYPT_ALG_HANDLE get() const { return handle_; }
    [[nodiscard]] BCRYPT_ALG_HANDLE* out() { return &handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// Owns a CNG key handle.
class ScopedCryptoKey {
public:
    ScopedCryptoKey() = default;
    ScopedCryptoKey(const ScopedCryptoKey&) = delete;
    ScopedCryptoKey& operator=(const ScopedCryptoKey&) = delete;
    ~ScopedCryptoKey() {
        if (handle_ != nullptr) ::BCryptDestroyKey(handle_);
    }
    [[nodiscard]] BCRYPT_KEY_HANDLE get() const { return handle_; }
    [[nodiscard]] BCRYPT_KEY_HANDLE* out() { return &handle_; }

private:
    BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// Initialises COM (single-threaded apartment) for this thread for the scope's duration; a refusal
// (a thread already in another apartment) is not an error, the shell objects work either way.
class ComScope {
public:
    ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope();

private:
    bool initialized_ = false;
};

} // namespace quorvel::platform::win32
