/*
 * Tests the PIN lock on its own, without the server: setup, verification, blocking after wrong
 * PINs, recovery, removal and the move of a PIN from an older state document. The fixture gives
 * each test its own home and data folder and a clock moved by hand, so waits of minutes pass at
 * once. Opening a second manager on the same folder stands for a restart: the PIN survives in
 * security.dat, while the unlocked state does not. The last group starts from a state.json that
 * still holds the PIN and follows it into the record.
 */
#include "security/security_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "security/secret_codes.h"
#include "shell/scoped_environment.h"
#include "storage/protected_file.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::readFile;
using testing::writeFile;

// A clock that moves only when the test says so.
class FakeClock {
public:
    // The returned function keeps a pointer to this clock, so the clock must outlive each manager
    // that uses it. As a member of the fixture it outlives the managers local to a test.
    [[nodiscard]] SecurityManager::Clock function() {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(now_.load())); };
    }
    // Coarser steps such as 301s convert to nanoseconds without loss, so the caller can pass any
    // whole unit.
    void advance(std::chrono::nanoseconds step) { now_ += step.count(); }

private:
    // Atomic because the parallel test calls one manager, and through it this clock, from several
    // threads.
    std::atomic<std::int64_t> now_{std::chrono::nanoseconds(1h).count()};
};

class SecurityManagerTest : public ::testing::Test {
protected:
    // This has to happen before the first manager is opened, because protecting a record needs the
    // key.
    void SetUp() override {
        // Linux keeps the data-protection key below the home folder; keep it in the test's own.
        environment_.set("HOME", home_.path().string());
        // Programs that follow the XDG rules prefer this variable to the home folder, so a value
        // from the developer's session would lead out of the test's folder.
        environment_.unset("XDG_CONFIG_HOME");
    }

    [[nodiscard]] std::filesystem::path dataDir() const { return folder_.path(); }
    [[nodiscard]] std::filesystem::path recordPath() const { return folder_.path() / "security.dat"; }

    // Each call builds a new manager from what is on disk, all on the same clock. A failed start
    // is reported here and gives nullptr.
    std::shared_ptr<SecurityManager> open() {
        auto manager = newSecurityManager(dataDir(), clock_.function());
        EXPECT_TRUE(manager) << manager.error().message();
        return manager ? *manager : nullptr;
    }

    // A manager with the PIN set up and closed, as after a restart.
    std::shared_ptr<SecurityManager> lockedWithPin(const std::string& pin, std::string* recoveryCode = nullptr) {
        // The first manager stays unlocked after setup. Only a manager that reads the record
        // afresh starts locked, which is why a second one is opened and returned.
        auto first = open();
        auto code = first->setup(pin);
        EXPECT_TRUE(code) << code.error().message();
        if (recoveryCode != nullptr && code) *recoveryCode = *code;
        auto reopened = open();
        EXPECT_FALSE(reopened->isUnlocked());
        return reopened;
    }

    testing::ScopedEnvironment environment_;
    TempFolder home_;
    TempFolder folder_;
    FakeClock clock_;
};

// A refused PIN is a successful Result with accepted set to false; an error in the Result would
// mean that the check itself could not be done. The ASSERT leaves only this helper, so the calling
// test goes on.
void expectRefused(const Result<UnlockAnswer>& answer, std::int64_t retryAfter, const std::string& context) {
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_FALSE(answer->accepted) << context;
    EXPECT_EQ(answer->retryAfter, retryAfter) << context;
}

// Without a PIN there is nothing to lock: lock() has no effect and verify() accepts any text. Both
// must leave the folder without a record.
TEST_F(SecurityManagerTest, StartsOpenWithoutARecordAndWritesNothing) {
    auto manager = open();
    EXPECT_FALSE(manager->enabled());
    EXPECT_TRUE(manager->isUnlocked());
    manager->lock();
    EXPECT_TRUE(manager->isUnlocked()) << "lock without a PIN leaves the host unlocked";
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
    const auto answer = manager->verify("anything");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->accepted);
}

// Refused PINs must not leave a half-made record. The accepted ones mark the limits of 4 and 12
// digits, and the second setup replaces the first.
TEST_F(SecurityManagerTest, SetupRefusesBadPinsAndKeepsThePreviousState) {
    auto manager = open();
    for (const char* pin : {"123", "1234567890123", "12a4", ""}) {
        EXPECT_FALSE(manager->setup(pin)) << pin;
    }
    EXPECT_FALSE(manager->enabled());
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
    for (const char* pin : {"0000", "000000000000"}) {
        auto code = manager->setup(pin);
        ASSERT_TRUE(code) << pin << ": " << code.error().message();
        // A fresh manager knows the PIN only from the file, so this also proves that setup wrote
        // it out.
        auto reopened = open();
        const auto answer = reopened->verify(pin);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->accepted) << pin;
    }
}

TEST_F(SecurityManagerTest, RecordIsProtectedCompactAndInMemberOrder) {
    auto manager = open();
    const auto code = manager->setup("4711");
    ASSERT_TRUE(code) << code.error().message();
    EXPECT_TRUE(std::regex_match(*code, std::regex("^[A-Z2-7]{6}(-[A-Z2-7]{6}){3}$"))) << *code;
    EXPECT_TRUE(manager->enabled());
    EXPECT_TRUE(manager->isUnlocked()) << "setup unlocks";

    const std::string body = readFile(recordPath());
    ASSERT_TRUE(body.starts_with(kProtectedHeader));
    const auto plain = unprotectUserData(body);
    ASSERT_TRUE(plain) << plain.error().message();
    // The pattern fixes the whole text, including the order of the members and the absence of
    // blanks. 22 characters hold a salt of 16 bytes and 43 hold a key of 32 bytes, both in
    // unpadded Base64.
    EXPECT_TRUE(std::regex_match(*plain, std::regex(R"(^\{"version":1,"pin_salt":"[A-Za-z0-9+/]{22}",)"
                                                    R"("pin_verifier":"[A-Za-z0-9+/]{43}",)"
                                                    R"("recovery_salt":"[A-Za-z0-9+/]{22}",)"
                                                    R"("recovery_hash":"[A-Za-z0-9+/]{43}"\}$)")))
        << *plain;
    EXPECT_EQ(plain->find("4711"), std::string::npos) << "the PIN itself is never stored";
    // Windows has no POSIX mode bits, so owner-only access can be checked this way only on other
    // hosts.
    if (!testing::kWindowsHost) {
        const auto permissions = std::filesystem::status(recordPath()).permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms(0600));
    }
}

// Follows one manager through the whole schedule. The count grows only with wrong PINs entered
// outside a block, and only a right PIN outside a block resets it.
TEST_F(SecurityManagerTest, WrongPinsBlockForThirtySecondsThenFiveMinutes) {
    auto manager = lockedWithPin("2468");
    for (int attempt = 1; attempt <= 4; ++attempt) {
        expectRefused(manager->verify("1111"), 0, "attempt " + std::to_string(attempt));
    }
    expectRefused(manager->verify("1111"), 30, "fifth wrong PIN");
    EXPECT_EQ(manager->status().failedAttempts, 5);

    // During the block even the right PIN is refused with the time left, and nothing is counted.
    expectRefused(manager->verify("2468"), 30, "right PIN at once");
    // Of the 30 s, 19.6 s remain, which are reported as 20. The reported number is rounded, but
    // the block itself ends by the exact time.
    clock_.advance(10'400ms);
    expectRefused(manager->verify("2468"), 20, "19.6 s left");
    EXPECT_EQ(manager->status().retryAfter, 20);
    // Another 19.2 s leave 0.4 s of the block.
    clock_.advance(19'200ms);
    // 0.4 s left rounds to 0, yet the block still holds.
    expectRefused(manager->verify("2468"), 0, "last half second");
    EXPECT_EQ(manager->status().failedAttempts, 5);
    EXPECT_FALSE(manager->isUnlocked());

    // Each wrong PIN after a block blocks again: 30 s up to the ninth, 300 s from the tenth.
    for (int attempt = 6; attempt <= 11; ++attempt) {
        // 301 s is longer than the longest block of 300 s, so each attempt of the loop is counted
        // and not merely refused. Attempts 6 to 9 give 30, attempts 10 and 11 give 300.
        clock_.advance(301s);
        expectRefused(manager->verify("9999"), attempt >= 10 ? 300 : 30, "attempt " + std::to_string(attempt));
    }
    EXPECT_EQ(manager->status().retryAfter, 300);
    // Moving by exactly the length of the block is enough: at its end time the block no longer
    // holds.
    clock_.advance(300s);
    EXPECT_EQ(manager->status().retryAfter, 0);
    const auto answer = manager->verify("2468");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->accepted);
    EXPECT_TRUE(manager->isUnlocked());
    // An accepted PIN clears the count, so the next wrong one would be the first again.
    EXPECT_EQ(manager->status().failedAttempts, 0);
}

// Checking a PIN and counting the result must be one step. Otherwise several threads could pass
// the block check together and get more than five guesses.
TEST_F(SecurityManagerTest, ParallelAttemptsAreTakenOneAfterAnother) {
    auto manager = lockedWithPin("2468");
    // The start value of -1 stays in place if a call fails, so a failure shows up in the
    // comparison below.
    std::vector<std::int64_t> waits(6, -1);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < waits.size(); ++index) {
        // The index is captured by value because the loop changes it while threads run. Each
        // thread writes only its own element, so the vector needs no lock.
        threads.emplace_back([&, index] {
            if (auto answer = manager->verify("1357")) waits[index] = answer->retryAfter;
        });
    }
    for (auto& thread : threads) thread.join();
    // The threads finish in no fixed order, so only the set of answers can be compared. The clock
    // stands still, so the refusal during the block reports the full 30 s.
    std::sort(waits.begin(), waits.end());
    // Four counted refusals, the fifth that blocks, and one refused by the block without counting.
    EXPECT_EQ(waits, (std::vector<std::int64_t>{0, 0, 0, 0, 30, 30}));
    EXPECT_EQ(manager->status().failedAttempts, 5);
}

TEST_F(SecurityManagerTest, RecoveryCodeRemovesThePinInAnyCaseAndEvenDuringABlock) {
    std::string code;
    auto manager = lockedWithPin("8642", &code);
    // Five wrong PINs start the block that the recovery code has to get past.
    for (int attempt = 0; attempt < 5; ++attempt) (void)manager->verify("0000");
    ASSERT_GT(manager->status().retryAfter, 0);

    // A well-formed code that is not the right one, an empty text, and the right code without its
    // first character. All are refusals, not errors.
    for (const std::string& wrong : {std::string("AAAAAA-AAAAAA-AAAAAA-AAAAAA"), std::string(), code.substr(1)}) {
        const auto refused = manager->recover(wrong);
        ASSERT_TRUE(refused);
        EXPECT_FALSE(*refused) << wrong;
    }
    EXPECT_EQ(manager->status().failedAttempts, 5) << "recovery attempts are not counted";

    std::string entered = "  ";
    for (const char c : code) {
        if (c != '-') entered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    entered += " \n";
    // Recovery does not unlock with the old PIN but removes it: the record, the count and the
    // block go together.
    const auto accepted = manager->recover(entered);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(*accepted);
    EXPECT_FALSE(manager->enabled());
    EXPECT_TRUE(manager->isUnlocked());
    const auto status = manager->status();
    EXPECT_EQ(status.failedAttempts, 0);
    EXPECT_EQ(status.retryAfter, 0);
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
    // The manager now has no PIN, but unlike verify() it does not accept just anything here.
    // recover() answers false when there is no code to compare with.
    const auto again = manager->recover(entered);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again) << "a used code never matches again";
}

// Removing a PIN that is not there counts as success, so the call can be repeated. The manager
// opened last shows that nothing on disk brings the PIN back.
TEST_F(SecurityManagerTest, DisableRemovesTheRecordAndSucceedsWithoutOne) {
    auto manager = open();
    ASSERT_TRUE(manager->setup("1234"));
    ASSERT_TRUE(manager->disable());
    EXPECT_FALSE(manager->enabled());
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
    EXPECT_TRUE(manager->disable());
    EXPECT_FALSE(open()->enabled());
}

// The counterpart of the test without a record: once a PIN exists, lock() closes the running
// manager and the same PIN opens it again.
TEST_F(SecurityManagerTest, LockClosesOnlyWithAPin) {
    auto manager = open();
    ASSERT_TRUE(manager->setup("1234"));
    manager->lock();
    EXPECT_FALSE(manager->isUnlocked());
    const auto answer = manager->verify("1234");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->accepted);
    EXPECT_TRUE(manager->isUnlocked());
}

// Each case must end in the same error and leave the file unchanged. Treating a damaged record as
// no record would open the host, and overwriting it would destroy what might still be restored.
TEST_F(SecurityManagerTest, DamagedRecordsStopTheStartAndStayInPlace) {
    auto protectedText = [](const std::string& json) {
        auto body = protectUserData(json);
        EXPECT_TRUE(body) << body.error().message();
        return body.value_or(std::string());
    };
    const std::string salt = encodeBase64NoPadding(std::vector<std::uint8_t>(16, 1));
    const std::string key = encodeBase64NoPadding(std::vector<std::uint8_t>(32, 2));
    // Builds a record that is complete apart from the two values passed in, so each case has a
    // single fault. The values go in as raw JSON, which allows a version of 1.5 or a quoted "1".
    auto record = [&](const std::string& version, const std::string& verifier) {
        return R"({"version":)" + version + R"(,"pin_salt":")" + salt + R"(","pin_verifier":")" + verifier +
               R"(","recovery_salt":")" + salt + R"(","recovery_hash":")" + key + R"("})";
    };

    std::string valid;
    {
        // The valid record is made in a folder of its own, so no good record lies in the folder
        // under test. Its bytes are copied out before the scratch folder goes out of scope.
        TempFolder scratch;
        auto manager = newSecurityManager(scratch.path());
        ASSERT_TRUE(manager);
        ASSERT_TRUE((*manager)->setup("1234"));
        valid = readFile(scratch.path() / "security.dat");
    }
    std::string flipped = valid;
    // Changes the lowest bit of the middle byte and keeps the length, so the damage cannot be
    // noticed by size.
    flipped[flipped.size() / 2] ^= 0x01;

    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"plain text", "not a record"},
        {"header only", std::string(kProtectedHeader)},
        {"header and noise", std::string(kProtectedHeader) + "0123456789abcdef0123456789abcdef"},
        {"one byte flipped", flipped},
        {"version 2", protectedText(record("2", key))},
        {"version as text", protectedText(record("\"1\"", key))},
        {"version 1.5", protectedText(record("1.5", key))},
        {"verifier too short", protectedText(record("1", salt))},
        {"verifier not Base64", protectedText(record("1", std::string(43, '*')))},
        {"an array", protectedText("[1]")},
    };
    // The short verifier is the 16-byte salt in place of a 32-byte key, and the 43 asterisks have
    // the right length but the wrong alphabet. These two cases and the wrong versions are
    // protected correctly, so unprotecting them succeeds and the content has to be checked.
    for (const auto& item : cases) {
        writeFile(recordPath(), item.content);
        const auto manager = newSecurityManager(dataDir());
        ASSERT_FALSE(manager) << item.name;
        EXPECT_EQ(manager.error().message(), "security settings are damaged") << item.name;
        EXPECT_EQ(readFile(recordPath()), item.content) << item.name << ": the file stays as it was";
    }
}

TEST_F(SecurityManagerTest, ARecordThatCannotBeReadFailsWithTheReadError) {
    // A directory under the record's name exists but cannot be read as a file. This must be told
    // apart from a missing record, which would mean that no PIN is set, and from a damaged one.
    std::filesystem::create_directories(recordPath());
    const auto manager = newSecurityManager(dataDir());
    ASSERT_FALSE(manager);
    EXPECT_NE(manager.error().message(), "security settings are damaged");
    EXPECT_NE(manager.error().message().find("security.dat"), std::string::npos) << manager.error().message();
    EXPECT_TRUE(std::filesystem::is_directory(recordPath()));
}

// Adds a state document to the fixture. It is written as plain JSON, as an older client left it,
// and read back through the protected reader, which also takes plain documents.
class LegacyPinTest : public SecurityManagerTest {
protected:
    void writeState(const nlohmann::json& settings) {
        writeFile(dataDir() / "state.json", nlohmann::json{{"version", "4.9"}, {"tasks", {{{"id", "t1"}}}},
                                                           {"settings", settings}}
                                                .dump());
    }
    [[nodiscard]] nlohmann::json storedState() const {
        auto text = readProtectedJSON(dataDir() / "state.json");
        EXPECT_TRUE(text) << text.error().message();
        return nlohmann::json::parse(text.value_or("null"));
    }
};

// The move has three results: a record that locks the host, a state document without the PIN, and
// a text file with the new recovery code, which the user has no other way to learn at this point.
TEST_F(LegacyPinTest, MovesTheStatePinIntoTheRecordOnce) {
    writeState({{"securityPinV130", "MjU4MA=="}, {"theme", "dark"}});  // "2580"
    auto manager = open();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->enabled());
    EXPECT_FALSE(manager->isUnlocked());

    const auto state = storedState();
    EXPECT_FALSE(state["settings"].contains("securityPinV130"));
    EXPECT_EQ(state["settings"]["theme"], "dark");
    EXPECT_EQ(state["tasks"][0]["id"], "t1");
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "state.json.bak")) << "the previous document is kept";

    const std::string recoveryFile = readFile(dataDir() / "PIN-RECOVERY-CODE.txt");
    // The whole file is matched, with Windows line ends on each platform. The outer group captures
    // the code with its dashes.
    const std::regex layout("^Quorvel recovery code\\. Store it securely and delete this file after copying it:\r\n"
                            "\r\n([A-Z2-7]{6}(-[A-Z2-7]{6}){3})\r\n$");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(recoveryFile, match, layout)) << recoveryFile;
    if (!testing::kWindowsHost) {
        const auto permissions = std::filesystem::status(dataDir() / "PIN-RECOVERY-CODE.txt").permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms(0600));
    }

    // The PIN is checked before the recovery code because recover() removes the record, after
    // which any PIN would be accepted.
    const auto answer = manager->verify("2580");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->accepted);
    const auto recovered = manager->recover(match[1].str());
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(*recovered);

    // Nothing is left to migrate on the next start.
    auto next = open();
    // The recovery removed the record and the move had removed the PIN from the document. Were it
    // still there, this start would set it up again.
    EXPECT_FALSE(next->enabled());
}

// A value that cannot be decoded as padded Base64 text counts as no PIN. The start goes on and
// writes neither a record nor a recovery file.
TEST_F(LegacyPinTest, LeavesDocumentsWithoutAUsablePinAlone) {
    const struct {
        const char* name;
        nlohmann::json settings;
    } cases[] = {
        {"no member", nlohmann::json::object()},
        {"empty text", {{"securityPinV130", ""}}},
        {"not Base64", {{"securityPinV130", "12 34"}}},
        {"unpadded", {{"securityPinV130", "MjU4MA"}}},
        {"a number", {{"securityPinV130", 2580}}},
        {"settings not an object", "MjU4MA=="},
    };
    for (const auto& item : cases) {
        writeState(item.settings);
        auto manager = newSecurityManager(dataDir());
        ASSERT_TRUE(manager) << item.name << ": " << manager.error().message();
        EXPECT_FALSE((*manager)->enabled()) << item.name;
        EXPECT_FALSE(std::filesystem::exists(recordPath())) << item.name;
        EXPECT_FALSE(std::filesystem::exists(dataDir() / "PIN-RECOVERY-CODE.txt")) << item.name;
        // The settings must come back exactly as written, including the unusable value.
        EXPECT_EQ(storedState()["settings"], item.settings) << item.name;
    }
    writeFile(dataDir() / "state.json", "{not json");
    auto manager = newSecurityManager(dataDir());
    ASSERT_TRUE(manager) << "an unreadable document is no reason to refuse the start";
    EXPECT_FALSE((*manager)->enabled());
}

// Unlike the unusable values above, this one decodes properly to three digits and only then fails
// the PIN rules. The start stops instead of dropping the user's PIN without a word.
TEST_F(LegacyPinTest, ALegacyPinThatBreaksTheRulesStopsTheStart) {
    writeState({{"securityPinV130", "MTIz"}});  // "123"
    const auto manager = newSecurityManager(dataDir());
    ASSERT_FALSE(manager);
    EXPECT_EQ(manager.error().message(), "PIN must contain 4 to 12 digits");
    // With the document unchanged, the PIN is still there for a later start.
    EXPECT_EQ(storedState()["settings"]["securityPinV130"], "MTIz") << "the document is not touched";
}

} // namespace
} // namespace quorvel
