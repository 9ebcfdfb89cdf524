// RawHttpsServer: the local server's HttpsListener on a test certificate: a minimal HTTPS server on
// 127.0.0.1 that records each request exactly as it arrived (request line, header lines in their
// order, body) and answers it with a canned response or a responder's reply, then closes the
// connection. For tests of what goes on the wire: header order, form field order, exact bytes.
#pragma once

#include "server/https/HttpsListener.h"
#include "support/https/TestCertificates.h"

namespace testsupport {

class RawHttpsServer : public rabbitserver::HttpsListener {
public:
    explicit RawHttpsServer(const CertificateSet& certificates = TestCertificates::shared().trusted())
        : HttpsListener(certificates.certFile, certificates.keyFile) {}
};

}  // namespace testsupport
