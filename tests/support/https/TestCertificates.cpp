/*
 * Issues the three certificate sets from two separate authorities into one temporary folder when
 * shared() is first called, and keeps folder and sets together in a static object.
 */
#include "support/https/TestCertificates.h"

#include "support/TestSupport.h"

namespace testsupport {

struct TestCertificates::Folder {
    TempDir dir;
};

const TestCertificates& TestCertificates::shared() {
    static const TestCertificates instance;
    return instance;
}

TestCertificates::TestCertificates() : folder_(std::make_unique<Folder>()) {
    const auto& dir = folder_->dir.path();
    const rabbitserver::CertificateAuthority trustedCa("trusted CA"), otherCa("untrusted CA");
    trusted_ = trustedCa.issue(dir, "trusted");
    untrusted_ = otherCa.issue(dir, "untrusted");
    wrongHost_ = trustedCa.issue(dir, "wronghost", "wrong-host.invalid", "DNS:wrong-host.invalid");
}

// Defaulted here, where Folder is complete, as the unique_ptr needs to delete it.
TestCertificates::~TestCertificates() = default;

}  // namespace testsupport
