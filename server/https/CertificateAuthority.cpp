/*
 * Makes a self-signed CA in memory and signs server certificates with it. The constructor and
 * issue both go through build, which fills in a certificate, adds the extensions for a CA or a
 * server and signs it; writePem then puts the results on disk. The CA key is held in Keys for the
 * object's lifetime and is used for signing but not written out. Failures caught by check become
 * std::runtime_error.
 */
#include "server/https/CertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

namespace rabbitserver {

namespace {

constexpr long VALID_BEFORE_NOW_S = 3600;  // clocks a little off still accept it
constexpr long SECONDS_PER_DAY = 86400;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("[CertificateAuthority] ") + what + " failed");
}

// Owns one P-256 key and frees it on destruction. Copying is off because two owners would free the
// same key twice.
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

// The context carries issuer and subject because some values are worked out from them: "hash"
// needs the subject's public key. X509_add_ext stores a copy, so the local extension is freed
// here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A random positive serial, so certificates of two runs never share one.
void setSerial(X509* c) {
    unsigned char bytes[8];
    check(RAND_bytes(bytes, sizeof bytes) == 1, "drawing a serial number");
    // Clearing the top bit, say 0xff to 0x7f, keeps the serial below 2^63, so it encodes in at
    // most eight bytes.
    bytes[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    check(bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(c)) != nullptr, "setting a serial number");
    BN_free(bn);
}

// issuer null: self-signed.
void build(Cert& cert, Key& key, const std::string& commonName, const Cert* issuer, const Key* issuerKey, bool isCa,
           const std::string& altNames, int validDays) {
    X509* c = cert.p;
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(c, 2);
    setSerial(c);
    X509_gmtime_adj(X509_getm_notBefore(c), -VALID_BEFORE_NOW_S);
    // Counted from now: 7 days give 7 * 86400 = 604800 seconds.
    X509_gmtime_adj(X509_getm_notAfter(c), static_cast<long>(validDays) * SECONDS_PER_DAY);
    X509_set_pubkey(c, key.p);
    // This points into the certificate itself, so the entries added below change it directly and
    // nothing is freed. They must be in place before the issuer name is set, since a self-signed
    // certificate copies its own subject there.
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("rabbit local server"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    X509* issuerCert = issuer ? issuer->p : c;
    X509_set_issuer_name(c, X509_get_subject_name(issuerCert));
    if (isCa) {
        addExtension(c, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(c, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(c, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(c, issuerCert, NID_key_usage, "critical,digitalSignature");
        addExtension(c, issuerCert, NID_ext_key_usage, "serverAuth");
        addExtension(c, issuerCert, NID_subject_alt_name, altNames.c_str());
    }
    // Hashes the public key, so it has to come after X509_set_pubkey.
    addExtension(c, issuerCert, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers every field set above; a later change would
    // make it invalid.
    check(X509_sign(c, issuerKey ? issuerKey->p : key.p, EVP_sha256()) > 0, "signing");
}

// Takes either a certificate or a key, with the other null. The old file is removed first because
// fopen on an existing file would keep its old permissions.
void writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    // A private key file is readable by its owner only from the moment it exists.
    std::filesystem::remove(path);
    // fopen asks for mode 0666, so mask 077 leaves 0600 for a key and 022 leaves 0644 for a
    // certificate. The mask belongs to the whole process and is put back right after the open.
    const mode_t old = ::umask(key ? 077 : 022);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ::umask(old);
    check(f != nullptr, "opening a PEM file");
    bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose stands first so that it runs even after a failed write; it also reports errors from
    // flushing the buffer.
    ok = std::fclose(f) == 0 && ok;
    check(ok, "writing a PEM file");
}

}  // namespace

struct CertificateAuthority::Keys {
    Key key;
    Cert cert;
};

CertificateAuthority::CertificateAuthority(const std::string& name, int validDays)
    : keys_(std::make_unique<Keys>()), validDays_(validDays) {
    build(keys_->cert, keys_->key, name, nullptr, nullptr, true, {}, validDays);
}

// Defined here, where Keys is complete, as unique_ptr needs that to delete it.
CertificateAuthority::~CertificateAuthority() = default;

CertificateSet CertificateAuthority::issue(const std::filesystem::path& folder, const std::string& prefix,
                                           const std::string& commonName, const std::string& altNames) const {
    std::filesystem::create_directories(folder);
    Cert server;
    Key serverKey;
    // The server key is freed when this method returns, leaving the key file as its only copy.
    build(server, serverKey, commonName, &keys_->cert, &keys_->key, false, altNames, validDays_);
    CertificateSet set{folder / (prefix + "-ca.pem"), folder / (prefix + "-cert.pem"), folder / (prefix + "-key.pem")};
    writeCaFile(set.caFile);
    writePem(set.certFile, server.p, nullptr);
    writePem(set.keyFile, nullptr, serverKey.p);
    return set;
}

void CertificateAuthority::writeCaFile(const std::filesystem::path& file) const {
    // A bare name such as "ca.pem" has no parent folder to make.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    writePem(file, keys_->cert.p, nullptr);
}

}  // namespace rabbitserver
