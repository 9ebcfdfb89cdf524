#include "support/https/HttpsTestServer.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "support/https/TestCertificates.h"

namespace testsupport {

namespace {
const CertificateSet& certificatesFor(HttpsTestServer::Certificate which) {
    const auto& all = TestCertificates::shared();
    switch (which) {
        case HttpsTestServer::Certificate::Untrusted:
            return all.untrusted();
        case HttpsTestServer::Certificate::WrongHost:
            return all.wrongHost();
        case HttpsTestServer::Certificate::Trusted:
            break;
    }
    return all.trusted();
}
}  // namespace

HttpsTestServer::HttpsTestServer(Certificate certificate)
    : server_(certificatesFor(certificate).certFile.c_str(), certificatesFor(certificate).keyFile.c_str()) {
    // httplib's server sets SIGPIPE to be ignored by the whole process when it is made, so a client
    // that hangs up mid-answer is an EPIPE for its workers.
    if (!server_.is_valid()) throw std::runtime_error("[HttpsTestServer] the TLS server could not be set up");
    // One request per connection: a client's idle pooled connection must not hold the server's
    // shutdown for httplib's keep-alive wait.
    server_.set_keep_alive_max_count(1);
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) { return beforeRouting(req); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ < 0) throw std::runtime_error("[HttpsTestServer] no free port on 127.0.0.1");
    // The socket listens from here on: connections wait in its backlog until the thread accepts.
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        listenReturned_ = true;
    });
}

HttpsTestServer::~HttpsTestServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    // httplib's stop() does nothing until the thread has started listening, and the listen that
    // starts after it would never end: wait for the listen to begin (or to have failed) first.
    while (!server_.is_running() && !listenReturned_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string HttpsTestServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::string HttpsTestServer::trustedCaFile() { return TestCertificates::shared().trusted().caFile.string(); }

void HttpsTestServer::get(const std::string& pattern, Handler handler) { server_.Get(pattern, std::move(handler)); }
void HttpsTestServer::post(const std::string& pattern, Handler handler) { server_.Post(pattern, std::move(handler)); }

void HttpsTestServer::serveBytes(const std::string& path, std::string body, std::size_t chunk,
                                 std::chrono::milliseconds pause, std::string contentType) {
    auto data = std::make_shared<std::string>(std::move(body));
    server_.Get(path, [data, chunk, pause, contentType](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(data->size(), contentType,
                                 [data, chunk, pause](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     if (offset > 0 && pause.count() > 0) std::this_thread::sleep_for(pause);
                                     std::size_t n = std::min(length, std::max<std::size_t>(1, chunk));
                                     return sink.write(data->data() + offset, n);
                                 });
    });
}

void HttpsTestServer::serveBrokenBody(const std::string& path, std::string body, std::size_t cut) {
    auto data = std::make_shared<std::string>(std::move(body));
    server_.Get(path, [data, cut](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(data->size(), "application/octet-stream",
                                 [data, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     if (offset >= cut) return false;  // httplib closes the connection
                                     return sink.write(data->data() + offset, std::min(length, cut - offset));
                                 });
    });
}

void HttpsTestServer::setStall(bool on) {
    {
        std::lock_guard lock(mutex_);
        stall_ = on;
    }
    released_.notify_all();
}

void HttpsTestServer::setDropConnections(bool on) {
    std::lock_guard lock(mutex_);
    drop_ = on;
}

std::size_t HttpsTestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

std::vector<HttpsTestServer::Received> HttpsTestServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

httplib::Server::HandlerResponse HttpsTestServer::beforeRouting(const httplib::Request& req) {
    Received r{req.method, req.target, {}, req.body};
    for (auto& [name, value] : req.headers) r.headers.push_back(platform::HttpHeader{name, value});
    std::unique_lock lock(mutex_);
    received_.push_back(std::move(r));
    if (drop_) {
        lock.unlock();
        ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
        return httplib::Server::HandlerResponse::Handled;
    }
    released_.wait(lock, [this] { return !stall_ || stopping_; });
    return httplib::Server::HandlerResponse::Unhandled;
}

}  // namespace testsupport
