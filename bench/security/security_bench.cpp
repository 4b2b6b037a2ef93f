// One unlock attempt of the PIN lock (a full SecurityManager::verify with 210,000 PBKDF2-HMAC-SHA-256
// iterations, mutex included) against OpenSSL's PKCS5_PBKDF2_HMAC called directly with the same
// parameters, and for reference the wall time of `openssl kdf` for them. Prints one line per figure
// and the ratio, whose target is at most 1.05.
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "security/security_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 15;

double milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `openssl kdf` for the same parameters without a shell; its output goes to /dev/null.
bool runOpensslKdf() {
    // Nothing buffered may be written twice by the child.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::execlp("openssl", "openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt", "pass:2468",
                 "-kdfopt", "hexsalt:000102030405060708090a0b0c0d0e0f", "-kdfopt", "iter:210000", "PBKDF2",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main() {
    // The data-protection key lives below the home folder: keep it away from the real one.
    const auto home = std::filesystem::temp_directory_path() / ("quorvel-bench-security-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "Data");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");

    auto manager = quorvel::newSecurityManager(home / "Data");
    if (!manager || !(*manager)->setup("2468")) {
        std::fprintf(stderr, "security bench: setup failed\n");
        return 1;
    }
    auto& security = **manager;
    const auto unlockOnce = [&] {
        if (!security.verify("2468")) std::abort();
    };
    const std::vector<unsigned char> salt{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const auto opensslOnce = [&] {
        unsigned char key[32];
        if (PKCS5_PBKDF2_HMAC("2468", 4, salt.data(), static_cast<int>(salt.size()), 210'000, EVP_sha256(),
                              sizeof key, key) != 1) {
            std::abort();
        }
    };

    // The two sides alternate, so a busy machine slows both alike; the ratio is taken per round.
    unlockOnce();
    opensslOnce();
    std::vector<double> unlockTimes, opensslTimes, ratios;
    for (int round = 0; round < kRounds; ++round) {
        unlockTimes.push_back(milliseconds(unlockOnce));
        opensslTimes.push_back(milliseconds(opensslOnce));
        ratios.push_back(unlockTimes.back() / opensslTimes.back());
    }
    std::printf("unlock attempt (210000 iterations): %.1f ms median of %d\n", median(unlockTimes), kRounds);
    std::printf("OpenSSL PKCS5_PBKDF2_HMAC, same parameters: %.1f ms median of %d\n", median(opensslTimes), kRounds);
    std::printf("ratio unlock / OpenSSL: %.3f median of %d paired rounds (target <= 1.05)\n", median(ratios), kRounds);
    if (runOpensslKdf()) {
        std::vector<double> commandTimes;
        for (int round = 0; round < kRounds; ++round) commandTimes.push_back(milliseconds([] { runOpensslKdf(); }));
        std::printf("openssl kdf command, same parameters (process start included): %.1f ms median of %d\n",
                    median(commandTimes), kRounds);
    }
    std::filesystem::remove_all(home);
    return 0;
}
