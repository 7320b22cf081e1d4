#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "handles/file_descriptor.hpp"

namespace till::framework::plugins::http::testing {

// A TCP peer on 127.0.0.1 that misbehaves as a back office behind a bad network
// does, reached as http://localhost:<port>. One thread serves every connection, so
// that a test can count the threads of its own process.
class FaultServer {
public:
    enum class Fault {
        silent,         // reads the request, then says nothing and keeps the connection
        headers_only,   // answers the head of a 10-byte answer, then nothing
        trickle,        // answers the head, then one byte of the body every 200 ms
        endless_body,   // an answer without a length whose body never ends
        declared_large, // an answer whose length says 1 GiB
        never_accepts,  // a full accept queue: new connections are never taken
    };

    explicit FaultServer(Fault fault);
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;
    ~FaultServer();

    std::string url(const std::string& path) const { return "http://localhost:" + std::to_string(port_) + path; }
    // Connections taken so far.
    int accepted() const { return accepted_; }

private:
    struct Connection {
        enum class Stage { reading, answering, quiet, closed } stage = Stage::reading;
        handles::FileDescriptor socket;
        std::string request;
        bool head_sent = false;
        std::chrono::steady_clock::time_point next_byte{};
    };

    void serve(std::stop_token stop);
    void accept_one();
    // Says what the fault says next; a connection with nothing more to say goes quiet
    // and stays open.
    void answer(Connection& connection) const;

    Fault fault_;
    handles::FileDescriptor listener_;
    int port_ = 0;
    std::atomic<int> accepted_ = 0;
    std::vector<handles::FileDescriptor> queue_fillers_;
    std::vector<Connection> connections_; // the server's thread only
    std::jthread thread_;                 // last: stopped first
};

} // namespace till::framework::plugins::http::testing
