#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace till::framework::plugins::http::testing {

// What the server saw of one request.
struct SeenRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;    // after the server's own gzip decoding
    int client_port = 0; // tells the client's connections apart
};

// A real HTTP server on 127.0.0.1, on a port the system picks, reached by the tests
// as http://localhost:<port>. It records every request it answers.
class LoopbackServer {
public:
    LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    std::string url(const std::string& path) const { return "http://localhost:" + std::to_string(port_) + path; }
    int port() const { return port_; }

    std::vector<SeenRequest> seen() const;
    // Waits until a request to /slow has arrived; /slow answers once released.
    bool wait_for_slow_request();
    void release_slow_requests();

private:
    void record(const httplib::Request& request);

    httplib::Server server_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SeenRequest> seen_;
    bool slow_arrived_ = false;
    bool slow_released_ = false;
    std::thread thread_;
};

} // namespace till::framework::plugins::http::testing
