#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "handles/curl_handles.hpp"

namespace till::framework::plugins::http {

// The connections that finished transfers leave open, for the next request to the
// same host: a libcurl multi handle keeps its transfers' connections (and name
// lookups), one transfer runs on a multi handle at a time, and idle ones wait here.
// Safe to use from any thread; closing the pool closes its idle connections.
class ConnectionPool {
public:
    ConnectionPool() = default;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A multi handle for one transfer, given back to the pool when the lease ends;
    // get() is null when libcurl could not make one.
    class Lease {
    public:
        explicit Lease(ConnectionPool& pool);
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        CURLM* get() const { return multi_.get(); }

    private:
        ConnectionPool& pool_;
        handles::CurlMulti multi_;
    };

private:
    static constexpr std::size_t kept = 8; // about as many transfers as run at once

    std::mutex mutex_;
    std::vector<handles::CurlMulti> idle_;
};

} // namespace till::framework::plugins::http
