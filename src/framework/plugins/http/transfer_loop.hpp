#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/plugins/http/exchange_limits.hpp"
#include "framework/plugins/http/http_exchange.hpp"
#include "handles/curl_handles.hpp"

namespace till::framework::plugins::http {

// Runs every exchange of the HTTP client on one libcurl multi handle, driven by one
// I/O thread of its own: an exchange that hangs costs a socket and a timer, never a
// worker that other work waits for, and the connections that finished exchanges
// leave open serve the next ones to the same host. The GLib main loop would do as
// well for the sockets, but TLS handshakes and answers would then be read between
// the frames of every window.
class TransferLoop {
public:
    using TransferId = std::uint64_t;
    // Runs once, on the loop's thread, with what the exchange came to.
    using Done = std::function<void(ExchangeOutcome)>;

    explicit TransferLoop(ExchangeLimits limits = {});
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;
    // Exchanges still running end with "request cancelled".
    ~TransferLoop();

    // Starts the exchange; a set-up failure comes to `done` too. Safe from any
    // thread, `done` included.
    TransferId start(ExchangeRequest request, Done done);
    // Ends an exchange not yet done: its `done` gets "request cancelled". An id that
    // is done already is left alone. Safe from any thread.
    void cancel(TransferId transfer);

    // How many exchanges are running or about to; for tests and benchmarks.
    std::size_t running() const;

private:
    struct Transfer {
        TransferId id;
        ExchangeRequest request; // until the loop makes its exchange
        Done done;
        std::unique_ptr<Exchange> exchange;
    };

    void serve(std::stop_token stop);
    void take_new_work(std::vector<Transfer>& started, std::vector<TransferId>& cancelled);
    void begin(Transfer transfer);
    void end(TransferId transfer, ExchangeOutcome outcome);
    void finish_completed();

    const ExchangeLimits limits_;
    handles::CurlMulti multi_;

    mutable std::mutex mutex_; // guards what other threads hand the loop
    TransferId last_id_ = 0;
    std::vector<Transfer> starting_;
    std::vector<TransferId> cancelling_;
    std::size_t count_ = 0; // started and not yet done

    std::map<TransferId, Transfer> running_; // the loop's thread only
    std::jthread thread_;                    // last: stopped before the rest goes
};

} // namespace till::framework::plugins::http
