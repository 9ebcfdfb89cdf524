// CertificateAuthority: a TLS certificate authority made at run time with OpenSSL for the loopback
// HTTPS servers, so no key or certificate is ever checked in or shipped. It issues server
// certificates for given host names; a client trusts them through the CA file alone (the game's
// CA_FILE setting), never by switching verification off. The CA's own key stays in memory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace rabbitserver {

struct CertificateSet {
    std::filesystem::path caFile;    // PEM of the CA certificate
    std::filesystem::path certFile;  // PEM of the server certificate
    std::filesystem::path keyFile;   // PEM of the server's private key (readable by its owner only)
};

class CertificateAuthority {
public:
    // Host names of a server on this machine, in OpenSSL's subjectAltName syntax.
    static constexpr const char* LOOPBACK_NAMES = "IP:127.0.0.1,DNS:localhost";
    static constexpr int DEFAULT_VALID_DAYS = 7;

    // A new CA (P-256 key, SHA-256 signatures) called `name`. Throws std::runtime_error on failure.
    explicit CertificateAuthority(const std::string& name, int validDays = DEFAULT_VALID_DAYS);
    ~CertificateAuthority();
    CertificateAuthority(const CertificateAuthority&) = delete;
    CertificateAuthority& operator=(const CertificateAuthority&) = delete;

    // A new server key and a certificate for `altNames` signed by this CA, valid from an hour ago.
    // Writes "<prefix>-ca.pem", "<prefix>-cert.pem" and "<prefix>-key.pem" into `folder` (made
    // when missing). Throws std::runtime_error on failure.
    CertificateSet issue(const std::filesystem::path& folder, const std::string& prefix,
                         const std::string& commonName = "127.0.0.1",
                         const std::string& altNames = LOOPBACK_NAMES) const;

    // The CA certificate alone, as PEM.
    void writeCaFile(const std::filesystem::path& file) const;

private:
    struct Keys;
    std::unique_ptr<Keys> keys_;
    int validDays_;
};

}  // namespace rabbitserver
