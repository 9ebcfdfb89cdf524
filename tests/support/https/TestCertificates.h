// TestCertificates: TLS certificates made at run time (by the local server's CertificateAuthority)
// for loopback HTTPS tests, so no key or certificate is ever checked in. Made once per test
// process, in a temporary folder that is removed at exit:
// - trusted(): a CA and a server certificate for 127.0.0.1 and localhost signed by it. Point the
//   client's CA file (HttpClient::Options::caFile or the setting CA_FILE) at trusted().caFile.
// - untrusted(): the same made by a second CA that nobody trusts: a client must refuse it.
// - wrongHost(): signed by the trusted CA, but for the name "wrong-host.invalid" only: a client
//   must refuse it for 127.0.0.1 on the host name check.
#pragma once

#include <filesystem>
#include <memory>

#include "server/https/CertificateAuthority.h"

namespace testsupport {

using rabbitserver::CertificateSet;

class TestCertificates {
public:
    static const TestCertificates& shared();

    const CertificateSet& trusted() const { return trusted_; }
    const CertificateSet& untrusted() const { return untrusted_; }
    const CertificateSet& wrongHost() const { return wrongHost_; }

    ~TestCertificates();

private:
    TestCertificates();
    struct Folder;
    std::unique_ptr<Folder> folder_;
    CertificateSet trusted_;
    CertificateSet untrusted_;
    CertificateSet wrongHost_;
};

}  // namespace testsupport
