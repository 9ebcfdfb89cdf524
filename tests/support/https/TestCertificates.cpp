#include "support/https/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

namespace {

constexpr long VALID_BEFORE_NOW_S = 3600;     // clocks a little off still accept it
constexpr long VALID_AFTER_NOW_S = 7 * 86400;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("[TestCertificates] ") + what + " failed");
}

struct Key {
    EVP_PKEY* p = nullptr;
    Key() {
        p = EVP_EC_gen("P-256");
        check(p != nullptr, "key generation");
    }
    ~Key() { EVP_PKEY_free(p); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

struct Cert {
    X509* p = nullptr;
    Cert() {
        p = X509_new();
        check(p != nullptr, "X509_new");
    }
    ~Cert() { X509_free(p); }
    Cert(const Cert&) = delete;
    Cert& operator=(const Cert&) = delete;
};

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// issuer null: self-signed.
void build(Cert& cert, Key& key, const char* commonName, long serial, Cert* issuer, Key* issuerKey, bool isCa,
           const char* altNames) {
    X509* c = cert.p;
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), -VALID_BEFORE_NOW_S);
    X509_gmtime_adj(X509_getm_notAfter(c), VALID_AFTER_NOW_S);
    X509_set_pubkey(c, key.p);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("rabbit tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* issuerCert = issuer ? issuer->p : c;
    X509_set_issuer_name(c, X509_get_subject_name(issuerCert));
    if (isCa) {
        addExtension(c, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(c, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c, issuerCert, NID_key_usage, "critical,digitalSignature");
        addExtension(c, issuerCert, NID_ext_key_usage, "serverAuth");
        addExtension(c, issuerCert, NID_subject_alt_name, altNames);
    }
    addExtension(c, issuerCert, NID_subject_key_identifier, "hash");
    check(X509_sign(c, issuerKey ? issuerKey->p : key.p, EVP_sha256()) > 0, "signing");
}

void writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "opening a PEM file");
    bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    ok = std::fclose(f) == 0 && ok;
    check(ok, "writing a PEM file");
}

// A CA with one server certificate; `ca` and `caKey` reuse an existing CA when given.
CertificateSet makeSet(const std::filesystem::path& folder, const std::string& prefix, Cert& ca, Key& caKey, bool makeCa,
                       const char* serverName, const char* altNames, long serial) {
    if (makeCa) build(ca, caKey, (prefix + " CA").c_str(), serial, nullptr, nullptr, true, nullptr);
    Key serverKey;
    Cert server;
    build(server, serverKey, serverName, serial + 1, &ca, &caKey, false, altNames);
    CertificateSet set{folder / (prefix + "-ca.pem"), folder / (prefix + "-cert.pem"), folder / (prefix + "-key.pem")};
    writePem(set.caFile, ca.p, nullptr);
    writePem(set.certFile, server.p, nullptr);
    writePem(set.keyFile, nullptr, serverKey.p);
    return set;
}

}  // namespace

struct TestCertificates::Folder {
    TempDir dir;
};

const TestCertificates& TestCertificates::shared() {
    static const TestCertificates instance;
    return instance;
}

TestCertificates::TestCertificates() : folder_(std::make_unique<Folder>()) {
    const auto& dir = folder_->dir.path();
    Cert trustedCa, otherCa;
    Key trustedKey, otherKey;
    trusted_ = makeSet(dir, "trusted", trustedCa, trustedKey, true, "127.0.0.1", "IP:127.0.0.1,DNS:localhost", 1000);
    untrusted_ = makeSet(dir, "untrusted", otherCa, otherKey, true, "127.0.0.1", "IP:127.0.0.1,DNS:localhost", 2000);
    wrongHost_ = makeSet(dir, "wronghost", trustedCa, trustedKey, false, "wrong-host.invalid", "DNS:wrong-host.invalid", 3000);
}

TestCertificates::~TestCertificates() = default;

}  // namespace testsupport
