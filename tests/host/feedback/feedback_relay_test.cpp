// The relay to the feedback service and the queue, against real peers on loopback addresses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "feedback/feedback.h"
#include "feedback/feedback_peer.h"
#include "support/temp_folder.h"

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#endif

namespace quorvel {
namespace {

using namespace std::chrono;
using testing::FeedbackPeer;
using testing::PeerAnswer;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

FeedbackEnvelope sampleEnvelope(std::string ticket = "QV-00AA11BB22CC") {
    const FeedbackRequest request{
        .category = "Предложение",
        .subject = "Тёмная тема",
        .steps = "Открыть настройки и поискать тему",
        .expected = "Есть тёмная тема",
        .actual = "Нет тёмной темы",
        .frequency = "Не применимо",
        .occurredAt = "",
        .name = "Иван",
        .contact = "ivan@example.org",
    };
    return feedbackEnvelope(request, std::move(ticket), "0123456789abcdef0123456789abcdef", currentInstant());
}

TEST(FeedbackRelay, PostsTheCompactEnvelopeToTheServicePath) {
    FeedbackPeer peer;
    ASSERT_TRUE(peer.listening());
    const auto envelope = sampleEnvelope();
    const auto relayed = relayFeedback(envelope, {"  " + peer.address() + "/collect//  "});
    ASSERT_TRUE(relayed.has_value()) << relayed.error().message();
    const auto received = peer.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/collect/v1/feedback");
    EXPECT_EQ(received[0].contentType, "application/json");
    EXPECT_EQ(received[0].body, encodeFeedbackEnvelope(envelope, JsonLayout::Compact));
}

TEST(FeedbackRelay, LocalhostByNameMayUsePlainHttp) {
    FeedbackPeer peer;
    ASSERT_TRUE(peer.listening());
    const auto relayed = relayFeedback(sampleEnvelope(), {"http://LocalHost:" + std::to_string(peer.port())});
    EXPECT_TRUE(relayed.has_value()) << relayed.error().message();
}

TEST(FeedbackRelay, AServerErrorOrNoPeerIsNotDelivered) {
    FeedbackPeer failing(PeerAnswer::ServerError);
    ASSERT_TRUE(failing.listening());
    EXPECT_FALSE(relayFeedback(sampleEnvelope(), {failing.address()}).has_value());
    EXPECT_EQ(failing.received().size(), 1u);

    std::string closedAddress;
    {
        FeedbackPeer gone;
        closedAddress = gone.address();
    }
    EXPECT_FALSE(relayFeedback(sampleEnvelope(), {closedAddress}).has_value());
}

TEST(FeedbackRelay, APeerThatHangsIsGivenUpAfterSixSeconds) {
    FeedbackPeer hanging(PeerAnswer::Hang);
    ASSERT_TRUE(hanging.listening());
    const auto started = steady_clock::now();
    EXPECT_FALSE(relayFeedback(sampleEnvelope(), {hanging.address()}).has_value());
    const auto waited = steady_clock::now() - started;
    EXPECT_GE(waited, seconds(6) - milliseconds(50));
    EXPECT_LT(waited, seconds(9));
}

TEST(FeedbackRelay, PlainHttpToAnotherHostIsRefusedWithoutConnecting) {
    FeedbackPeer elsewhere(PeerAnswer::Accept, "127.0.0.2");
    if (!elsewhere.listening()) GTEST_SKIP() << "this system cannot listen on 127.0.0.2";
    const auto relayed = relayFeedback(sampleEnvelope(), {elsewhere.address()});
    ASSERT_FALSE(relayed.has_value());
    EXPECT_NE(relayed.error().message().find("allowed only for 127.0.0.1 and localhost"), std::string::npos);
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_TRUE(elsewhere.received().empty());
}

TEST(FeedbackRelay, UnusableAddressesAreNotDelivered) {
    for (const std::string address : {"", "   ", "feedback.example.org", "https://", "https://:443", "https://host:0",
                                      "https://host:99999", "https://host:44x", "http://127.0.0.1:1/x?y=1",
                                      "https://user:secret@host", "ht tp://host", "[::1]"}) {
        const auto relayed = relayFeedback(sampleEnvelope(), {address});
        EXPECT_FALSE(relayed.has_value()) << address;
        if (!relayed) EXPECT_NE(relayed.error().message().find("no usable service address"), std::string::npos) << address;
    }
}

class FeedbackQueue : public ::testing::Test {
protected:
    std::filesystem::path feedbackDir() const { return folder_.path() / "Feedback"; }
    std::filesystem::path pendingDir() const { return feedbackDir() / "Pending"; }

private:
    TempFolder folder_;
};

TEST_F(FeedbackQueue, QueuedReportsAreWrittenIndentedUnderTheLoweredTicket) {
    const auto envelope = sampleEnvelope("QV-ABCDEF012345");
    ASSERT_TRUE(queuePendingFeedback(feedbackDir(), envelope).has_value());
    EXPECT_EQ(readFile(pendingDir() / "qv-abcdef012345.json"), encodeFeedbackEnvelope(envelope, JsonLayout::Indented));
}

TEST_F(FeedbackQueue, LocalCopiesAreNamedAfterTheLocalTimeAndTicket) {
    const auto envelope = sampleEnvelope("QV-ABCDEF012345");
    const Instant now = currentInstant();
    ASSERT_TRUE(writeFeedbackCopy(feedbackDir(), envelope, now).has_value());
    const auto copy = feedbackDir() / (localFileStamp(now) + "-qv-abcdef012345.json");
    EXPECT_EQ(readFile(copy), encodeFeedbackEnvelope(envelope, JsonLayout::Indented));
    EXPECT_EQ(localFileStamp(now).size(), 15u);
}

TEST_F(FeedbackQueue, RetryDeliversInNameOrderAndDeletesOnlyWhatWasDelivered) {
    FeedbackPeer peer;
    ASSERT_TRUE(peer.listening());
    ASSERT_TRUE(queuePendingFeedback(feedbackDir(), sampleEnvelope("QV-BBBBBBBBBBBB")).has_value());
    ASSERT_TRUE(queuePendingFeedback(feedbackDir(), sampleEnvelope("QV-AAAAAAAAAAAA")).has_value());
    writeFile(pendingDir() / "broken.json", "{\"ticket\":");
    writeFile(pendingDir() / "no-ticket.json", "{\"subject\":\"lost\"}");
    writeFile(pendingDir() / "notes.txt", "not a report");
    std::filesystem::create_directories(pendingDir() / "folder.json");
    writeFile(pendingDir() / "UPPER.JSON", encodeFeedbackEnvelope(sampleEnvelope("QV-CCCCCCCCCCCC"), JsonLayout::Indented));

    retryPendingFeedback(feedbackDir(), {peer.address()});

    const auto received = peer.received();
    ASSERT_EQ(received.size(), 3u);
    std::vector<std::string> tickets;
    for (const auto& report : received) tickets.push_back(nlohmann::json::parse(report.body)["ticket"]);
    EXPECT_EQ(tickets, (std::vector<std::string>{"QV-CCCCCCCCCCCC", "QV-AAAAAAAAAAAA", "QV-BBBBBBBBBBBB"}));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(pendingDir())) left.push_back(entry.path().filename().string());
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{"broken.json", "folder.json", "no-ticket.json", "notes.txt"}));
}

TEST_F(FeedbackQueue, RetryKeepsReportsTheServiceRefused) {
    FeedbackPeer failing(PeerAnswer::ServerError);
    ASSERT_TRUE(failing.listening());
    ASSERT_TRUE(queuePendingFeedback(feedbackDir(), sampleEnvelope()).has_value());
    retryPendingFeedback(feedbackDir(), {failing.address()});
    EXPECT_EQ(failing.received().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(pendingDir() / "qv-00aa11bb22cc.json"));
    retryPendingFeedback(feedbackDir() / "elsewhere", {failing.address()});
    EXPECT_EQ(failing.received().size(), 1u) << "no queue folder, nothing to send";
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT

// Certificates made for the test run: a private authority, and servers for 127.0.0.1.
struct TlsIdentity {
    std::unique_ptr<X509, decltype(&X509_free)> certificate{nullptr, X509_free};
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
};

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr) << value;
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Signed by `issuer`, or by itself when `issuer` is null.
TlsIdentity makeIdentity(const char* commonName, const char* subjectAltName, const TlsIdentity* issuer, bool authority) {
    TlsIdentity identity;
    identity.key.reset(EVP_EC_gen("P-256"));
    identity.certificate.reset(X509_new());
    X509* certificate = identity.certificate.get();
    static long serial = 1;
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, identity.key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer->certificate.get() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (authority) {
        addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, signer, NID_subject_alt_name, subjectAltName);
        addExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    }
    X509_sign(certificate, issuer ? issuer->key.get() : identity.key.get(), EVP_sha256());
    return identity;
}

std::string pem(X509* certificate) {
    BIO* memory = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(memory, certificate);
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<std::size_t>(length));
    BIO_free(memory);
    return text;
}

std::unique_ptr<httplib::Server> tlsServer(const TlsIdentity& identity) {
    return std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
}

class FeedbackRelayTls : public ::testing::Test {
protected:
    void SetUp() override {
        authority_ = makeIdentity("Quorvel Test Authority", nullptr, nullptr, true);
        trustFile_ = folder_.path() / "authority.pem";
        writeFile(trustFile_, pem(authority_.certificate.get()));
    }

    Status relayTo(const FeedbackPeer& peer, bool trustTheAuthority) {
        return relayFeedback(sampleEnvelope(),
                             {peer.address("https"), trustTheAuthority ? trustFile_ : std::filesystem::path()});
    }

    TempFolder folder_;
    TlsIdentity authority_;
    std::filesystem::path trustFile_;
};

TEST_F(FeedbackRelayTls, ASelfSignedServiceIsRefused) {
    const auto self = makeIdentity("127.0.0.1", "IP:127.0.0.1,DNS:localhost", nullptr, false);
    FeedbackPeer peer(PeerAnswer::Accept, "127.0.0.1", tlsServer(self));
    ASSERT_TRUE(peer.listening());
    const auto relayed = relayTo(peer, false);
    EXPECT_FALSE(relayed.has_value());
    EXPECT_TRUE(peer.received().empty());
}

TEST_F(FeedbackRelayTls, AServiceWithATrustedCertificateForItsAddressIsReached) {
    const auto server = makeIdentity("feedback", "IP:127.0.0.1", &authority_, false);
    FeedbackPeer peer(PeerAnswer::Accept, "127.0.0.1", tlsServer(server));
    ASSERT_TRUE(peer.listening());
    const auto relayed = relayTo(peer, true);
    EXPECT_TRUE(relayed.has_value()) << relayed.error().message();
    EXPECT_EQ(peer.received().size(), 1u);
    EXPECT_FALSE(relayTo(peer, false).has_value()) << "the private authority is not in the system store";
}

TEST_F(FeedbackRelayTls, ATrustedCertificateForAnotherNameIsRefused) {
    const auto server = makeIdentity("127.0.0.1", "DNS:feedback.example.org", &authority_, false);
    FeedbackPeer peer(PeerAnswer::Accept, "127.0.0.1", tlsServer(server));
    ASSERT_TRUE(peer.listening());
    const auto relayed = relayTo(peer, true);
    EXPECT_FALSE(relayed.has_value());
    EXPECT_TRUE(peer.received().empty());
}

#endif

} // namespace
} // namespace quorvel
