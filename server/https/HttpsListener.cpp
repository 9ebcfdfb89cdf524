#include "server/https/HttpsListener.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace rabbitserver {

namespace {

using Clock = std::chrono::steady_clock;

// TLS 1.2 and 1.3 only.
constexpr const char* TLS_PRIORITIES = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// What the listener keeps of one open connection (under the listener's mutex).
struct HttpsListener::Connection {
    enum class Phase {
        Reading,    // a request is expected or arriving: the deadline runs
        Between,    // the previous answer went out; the next request's deadline runs
        Answering,  // the answer is queued or going out
        Held,       // no answer will come
    };
    int fd = -1;
    Phase phase = Phase::Reading;
    Clock::time_point since = Clock::now();
    unsigned requests = 0;
    bool cut = false;
};

// One request while it arrives.
struct HttpsListener::Exchange {
    std::string target;
    std::string body;
    bool headersSeen = false;
    bool tooLarge = false;
    bool held = false;
};

struct HttpsListener::Callbacks {
    static void* onUri(void* cls, const char* uri, MHD_Connection* connection) {
        auto& self = *static_cast<HttpsListener*>(cls);
        auto* exchange = new Exchange{uri ? uri : "", {}, false, false, false};
        std::lock_guard lock(self.mutex_);
        if (auto it = self.connections_.find(connection); it != self.connections_.end())
            it->second->phase = Connection::Phase::Reading;
        return exchange;
    }

    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* data, std::size_t* size, void** state) {
        auto& self = *static_cast<HttpsListener*>(cls);
        if (!*state) *state = new Exchange{url ? url : "", {}, false, false, false};
        Exchange& exchange = *static_cast<Exchange*>(*state);
        if (exchange.held) return MHD_NO;  // given back as the listener goes: closed unanswered
        if (!exchange.headersSeen) {
            exchange.headersSeen = true;
            const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length && std::strtoull(length, nullptr, 10) > self.limits_.bodyBytes)
                return queue(self, connection, tooLarge());
            return MHD_YES;
        }
        if (*size > 0) {
            if (!exchange.tooLarge && exchange.body.size() + *size > self.limits_.bodyBytes) {
                exchange.tooLarge = true;
                exchange.body.clear();
            }
            if (!exchange.tooLarge) exchange.body.append(data, *size);
            *size = 0;
            return MHD_YES;
        }
        if (exchange.tooLarge) return queue(self, connection, tooLarge());
        return respond(self, connection, exchange, method, version);
    }

    static Reply tooLarge() {
        Reply r;
        r.status = 413;  // Content Too Large
        r.body = "Payload Too Large";
        r.headers = {{"Content-Type", "text/plain"}};
        return r;
    }

    static MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
        // Whitespace around a value is not part of it; the reader keeps what follows the value.
        std::string v = value ? value : "";
        v.erase(v.find_last_not_of(" \t") + 1);
        static_cast<std::vector<platform::HttpHeader>*>(cls)->push_back({key ? key : "", std::move(v)});
        return MHD_YES;
    }

    static MHD_Result respond(HttpsListener& self, MHD_Connection* connection, Exchange& exchange, const char* method,
                              const char* version) {
        Request r;
        r.requestLine = std::string(method ? method : "") + " " + exchange.target + " " + (version ? version : "");
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &r.headers);
        r.body = std::move(exchange.body);
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            info && info->client_addr && info->client_addr->sa_family == AF_INET) {
            char peer[INET_ADDRSTRLEN] = "";
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, peer, sizeof peer);
            r.peer = peer;
        }
        Reply reply;
        Responder responder;
        {
            std::lock_guard lock(self.mutex_);
            ++self.count_;
            if (self.recording_) self.requests_.push_back(r);
            reply = Reply{Reply::Action::Answer, self.status_, self.body_, self.headers_};
            responder = self.responder_;
        }
        if (responder) {
            try {
                reply = responder(r);
            } catch (const std::exception&) {
                reply = Reply{Reply::Action::Answer, MHD_HTTP_INTERNAL_SERVER_ERROR, "Internal Server Error",
                              {{"Content-Type", "text/plain"}}};
            }
        }
        switch (reply.action) {
            case Reply::Action::Close: return cutShort(connection);
            case Reply::Action::Hold: {
                exchange.held = true;
                // Suspended and marked in one step under the lock, so the destructor's look at the
                // held connections never misses one; once the listener is going, nothing more is
                // held: the connection closes unanswered.
                std::lock_guard lock(self.mutex_);
                if (self.stopping_) return MHD_NO;
                MHD_suspend_connection(connection);
                if (auto it = self.connections_.find(connection); it != self.connections_.end())
                    it->second->phase = Connection::Phase::Held;
                return MHD_YES;
            }
            case Reply::Action::Answer: break;
        }
        return queue(self, connection, reply);
    }

    // The connection ends with no usable answer. On a connection that carried requests before, a
    // close with nothing written is what a client takes for a keep-alive connection that timed
    // out, and sends the request again on a new one; so the answer starts and is cut short: the
    // head and one byte of a longer body, then the close.
    static MHD_Result cutShort(MHD_Connection* connection) {
        MHD_Response* response = MHD_create_response_from_callback(
            64, 1,
            [](void*, uint64_t pos, char* buf, std::size_t max) -> ssize_t {
                if (pos > 0 || max == 0) return MHD_CONTENT_READER_END_WITH_ERROR;
                buf[0] = ' ';
                return 1;
            },
            nullptr, nullptr);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
        MHD_destroy_response(response);
        return queued;
    }

    static MHD_Result queue(HttpsListener& self, MHD_Connection* connection, const Reply& reply) {
        MHD_Response* response =
            MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        for (const auto& h : reply.headers) MHD_add_response_header(response, h.name.c_str(), h.value.c_str());
        bool last = false;
        {
            std::lock_guard lock(self.mutex_);
            if (auto it = self.connections_.find(connection); it != self.connections_.end()) {
                it->second->phase = Connection::Phase::Answering;
                last = ++it->second->requests >= self.limits_.requestsPerConnection;
            }
            last = last || self.draining_;
        }
        if (last) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    static void onCompleted(void* cls, MHD_Connection* connection, void** state, MHD_RequestTerminationCode) {
        auto& self = *static_cast<HttpsListener*>(cls);
        delete static_cast<Exchange*>(*state);
        *state = nullptr;
        std::lock_guard lock(self.mutex_);
        if (auto it = self.connections_.find(connection); it != self.connections_.end()) {
            it->second->phase = Connection::Phase::Between;
            it->second->since = Clock::now();
        }
        self.changed_.notify_all();
    }

    static void onConnection(void* cls, MHD_Connection* connection, void** context, MHD_ConnectionNotificationCode what) {
        auto& self = *static_cast<HttpsListener*>(cls);
        if (what == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* c = new Connection;
            if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
                c->fd = info->connect_fd;
            *context = c;
            std::lock_guard lock(self.mutex_);
            self.connections_[connection] = c;
        } else {
            // Told before the socket is closed, so the reaper never touches a socket number reused.
            std::lock_guard lock(self.mutex_);
            self.connections_.erase(connection);
            delete static_cast<Connection*>(*context);
            *context = nullptr;
            self.changed_.notify_all();
        }
    }
};

HttpsListener::HttpsListener(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port)
    : HttpsListener(certFile, keyFile, port, Limits{}) {}

HttpsListener::HttpsListener(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port,
                             Limits limits)
    : limits_(limits) {
    if (port < 0 || port > 65535) throw std::runtime_error("[HttpsListener] the port must be from 0 to 65535");
    start(certFile, keyFile, port);
}

void HttpsListener::start(const std::filesystem::path& certFile, const std::filesystem::path& keyFile, int port) {
    cert_ = readText(certFile);
    key_ = readText(keyFile);
    if (cert_.empty() || key_.empty()) throw std::runtime_error("[HttpsListener] cannot load the certificate");

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // This machine only: never any other interface.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // The workers start with SIGPIPE blocked, so a write to a peer that hung up fails with EPIPE
    // instead of ending a process that shares this one's signal handling (tests).
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);

    unsigned flags = MHD_USE_TLS | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC;
    const unsigned workers = std::max(1u, limits_.workers);
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_SOCK_ADDR, 0, &addr},
        {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(cert_.c_str())},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(key_.c_str())},
        {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(TLS_PRIORITIES)},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(std::max(limits_.connections, workers)), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(std::max(1u, limits_.idleSeconds)), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(limits_.headerBytes), nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Callbacks::onUri), this},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Callbacks::onCompleted), this},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Callbacks::onConnection), this},
    };
    if (workers > 1) options.push_back({MHD_OPTION_THREAD_POOL_SIZE, static_cast<intptr_t>(workers), nullptr});
    options.push_back({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &Callbacks::onRequest, this, MHD_OPTION_ARRAY,
                               options.data(), MHD_OPTION_END);
    if (daemon_) reaper_ = std::thread([this] { reap(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!daemon_)
        throw std::runtime_error("[HttpsListener] cannot listen on 127.0.0.1:" + std::to_string(port) +
                                 " (the port is taken or the certificate does not load)");
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : port;
}

HttpsListener::~HttpsListener() {
    std::vector<MHD_Connection*> held;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& [connection, c] : connections_)
            if (c->phase == Connection::Phase::Held) held.push_back(connection);
    }
    changed_.notify_all();
    if (reaper_.joinable()) reaper_.join();
    // A suspended connection may not outlive the server: each is resumed, its request handed back
    // to the handler, which closes it.
    for (MHD_Connection* connection : held) MHD_resume_connection(connection);
    {
        // The daemon may not stop while a connection is suspended, so this waits for the workers
        // to close every one given back, however long a loaded machine takes them.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return std::none_of(connections_.begin(), connections_.end(),
                                [](const auto& c) { return c.second->phase == Connection::Phase::Held; });
        });
    }
    MHD_stop_daemon(daemon_);
    if (quiescedSocket_ >= 0) ::close(quiescedSocket_);
}

void HttpsListener::reap() {
    const auto period = std::clamp(limits_.requestDeadline / 10, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        changed_.wait_for(lock, period);
        const auto now = Clock::now();
        for (auto& [connection, c] : connections_) {
            const bool waiting = c->phase == Connection::Phase::Reading || c->phase == Connection::Phase::Between;
            if (!waiting || c->cut || c->fd < 0 || now - c->since <= limits_.requestDeadline) continue;
            // The worker sees the connection end at its next turn and closes it; the socket
            // stays the worker's to close.
            ::shutdown(c->fd, SHUT_RDWR);
            c->cut = true;
        }
    }
}

bool HttpsListener::busy() const {
    return std::any_of(connections_.begin(), connections_.end(), [](const auto& entry) {
        const Connection& c = *entry.second;
        return !c.cut && (c.phase == Connection::Phase::Reading || c.phase == Connection::Phase::Answering);
    });
}

void HttpsListener::finishInFlight() {
    {
        std::lock_guard lock(mutex_);
        if (draining_) return;
        draining_ = true;
    }
    quiescedSocket_ = MHD_quiesce_daemon(daemon_);
    std::unique_lock lock(mutex_);
    // Every request under way ends by its deadline at the latest; an answer going out to a peer
    // that stopped reading ends by the idle time.
    const auto most = limits_.requestDeadline + std::chrono::seconds(2 * limits_.idleSeconds + 1);
    changed_.wait_for(lock, most, [&] { return !busy(); });
}

std::size_t HttpsListener::openConnections() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

std::string HttpsListener::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsListener::setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void HttpsListener::setResponse(int status, std::string body, std::vector<platform::HttpHeader> headers) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    headers_ = std::move(headers);
}

void HttpsListener::setRecording(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
    if (!on) requests_.clear();
}

std::size_t HttpsListener::requestCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

std::vector<HttpsListener::Request> HttpsListener::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string HttpsListener::Request::method() const { return requestLine.substr(0, requestLine.find(' ')); }

std::string HttpsListener::Request::target() const {
    const std::size_t space = requestLine.find(' ');
    if (space == std::string::npos) return {};
    const std::size_t second = requestLine.find(' ', space + 1);
    return requestLine.substr(space + 1, second == std::string::npos ? std::string::npos : second - space - 1);
}

}  // namespace rabbitserver
