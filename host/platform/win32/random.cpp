/*
 * Returns the requested number of bytes from the system's preferred random generator, or an error
 * carrying the status in hex.
 */
#include "../random.h"

#include "win32.h"

#include <bcrypt.h>

namespace quorvel::platform {

Result<std::vector<std::uint8_t>> randomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // The preferred-generator flag requires a null algorithm handle.
    const NTSTATUS status = ::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                              BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "BCryptGenRandom: 0x%lx", static_cast<unsigned long>(status));
        return fail(text);
    }
    return bytes;
}

} // namespace quorvel::platform
