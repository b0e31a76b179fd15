// With a certificate configured the port speaks wss and https only, and a client that trusts
// the certificate signs in over it; one that does not trust it never gets through.

#include "tests/server/TestSupport.h"

#include "game/online/records/J_LoginInfo.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>

using namespace svc;

namespace {

// A self-signed certificate for 127.0.0.1 (P-256), written as PEM files into `dir`.
bool MakeCertificate(const std::string& dir, std::string& cert, std::string& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    if (!pkey || !x) return false;
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(x, san, -1);
    X509_EXTENSION_free(san);
    X509_sign(x, pkey, EVP_sha256());
    cert = dir + "/cert.pem";
    key = dir + "/key.pem";
    FILE* c = std::fopen(cert.c_str(), "w");
    FILE* k = std::fopen(key.c_str(), "w");
    bool ok = c && k && PEM_write_X509(c, x) &&
              PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(x);
    EVP_PKEY_free(pkey);
    return ok;
}

struct Watcher : ServiceListener {
    int lobby = 0, disconnected = 0;
    std::string cause;
    void OnJoinedLobby() override { ++lobby; }
    void OnDisconnected(const std::string& c) override {
        ++disconnected;
        cause = c;
    }
};

TEST(Tls, SignInOverWssWithATrustedCertificateOnly) {
    auto dir = std::filesystem::temp_directory_path() / ("billiards_tls_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string cert, key;
    ASSERT_TRUE(MakeCertificate(dir.string(), cert, key));
    testsupport::TestServer server("sqlite", [&](srv::ServerConfig& c) {
        c.tlsCertFile = cert;
        c.tlsKeyFile = key;
    });
    ASSERT_TRUE(server.Started());
    EXPECT_EQ(server.Address().rfind("wss://127.0.0.1:", 0), 0u) << server.Address();

    J_LoginInfo login;
    login.VersionCode = 1;
    auto signIn = [&](TransportOptions options, Watcher& w) {
        ServiceClient client([options] { return MakeWebSocketTransport(options); });
        client.Auth.UserId = "tls-device-" + std::to_string(options.caFile.size());
        client.Auth.PostData = login.ToJSON();
        client.AddListener(&w);
        EXPECT_TRUE(client.ConnectToMaster(server.Address()));
        EXPECT_TRUE(testsupport::WaitFor([&] { return w.lobby > 0 || w.disconnected > 0; },
                                         [&] { client.Service(); }));
    };
    TransportOptions trusted;
    trusted.caFile = cert;
    Watcher ok;
    signIn(trusted, ok);
    EXPECT_EQ(ok.lobby, 1) << ok.cause;

    Watcher refused; // the system's authorities do not know our certificate
    signIn(TransportOptions{}, refused);
    EXPECT_EQ(refused.lobby, 0);
    EXPECT_NE(refused.cause.find("TLS"), std::string::npos) << refused.cause;
    std::filesystem::remove_all(dir);
}

} // namespace
