/*
 * Runs a cpp-httplib server on a background thread, with fixed routes that echo, set statuses,
 * send raw bytes, redirect and stall. Every handler calls record() first, so seen() lists requests
 * in the order their handlers began. mutex_ guards both the record list and the /slow flags, and
 * changed_ signals both the arrival and the release of /slow requests. The destructor releases
 * stalled handlers before calling stop() and joining the listening thread.
 */
#include "loopback_server.hpp"

#include <chrono>

namespace till::framework::plugins::http::testing {
namespace {

// Upper bound on both sides of the /slow handshake, so a test that never releases a request, or
// never sends one, stalls for at most 20 s.
constexpr auto slow_limit = std::chrono::seconds(20);

} // namespace

LoopbackServer::LoopbackServer()
{
    const auto echo = [this](const httplib::Request& request, httplib::Response& response) {
        record(request);
        response.set_header("X-Till-Test", "yes");
        response.set_content(request.method + " " + request.path, "text/plain");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Patch("/echo", echo);
    server_.Delete("/echo", echo);
    server_.Options("/echo", echo);

    server_.Get(R"(/status/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        record(request);
        // The captured digits pick the status. For example, /status/404 answers 404 with a JSON
        // body, while 204 is sent with no body.
        response.status = std::stoi(request.matches[1]);
        if (response.status != 204) {
            response.set_content("{\"message\":\"status\"}", "application/json");
        }
    });
    server_.Get("/bytes", [this](const httplib::Request& request, httplib::Response& response) {
        record(request);
        std::string bytes;
        // All 256 byte values in order, 0 through 255, including the zero byte.
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>(value));
        }
        response.set_content(bytes, "application/octet-stream");
    });
    const auto redirect = [this](const httplib::Request& request, httplib::Response& response) {
        record(request);
        // The status and the target come from the query, for example
        // /redirect?status=307&to=/echo.
        response.status = std::stoi(request.get_param_value("status"));
        response.set_header("Location", request.get_param_value("to"));
    };
    server_.Get("/redirect", redirect);
    server_.Get("/loop", [this](const httplib::Request& request, httplib::Response& response) {
        record(request);
        response.status = 302;
        // Points back to itself, so a client that keeps following redirects never reaches an end.
        response.set_header("Location", "/loop");
    });
    server_.Post("/redirect", redirect);
    server_.Get("/slow", [this](const httplib::Request& request, httplib::Response& response) {
        record(request);
        std::unique_lock lock(mutex_);
        slow_arrived_ = true;
        changed_.notify_all();
        // Flags the arrival first so wait_for_slow_request() can return, then waits for release or
        // for the limit; either way it answers "late".
        changed_.wait_for(lock, slow_limit, [this] { return slow_released_; });
        response.set_content("late", "text/plain");
    });

    // The system picks the port. Binding before the thread starts means port_ is known when the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is lost on a server whose loop has not started yet.
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer()
{
    // Released first so that stalled /slow handlers can finish without waiting out slow_limit.
    release_slow_requests();
    server_.stop();
    thread_.join();
}

void LoopbackServer::record(const httplib::Request& request)
{
    const std::scoped_lock lock(mutex_);
    seen_.push_back({request.method, request.path, request.headers, request.body, request.remote_port});
}

std::vector<SeenRequest> LoopbackServer::seen() const
{
    const std::scoped_lock lock(mutex_);
    return seen_;
}

bool LoopbackServer::wait_for_slow_request()
{
    std::unique_lock lock(mutex_);
    // Returns false if no /slow request arrived within the limit. The flag is never reset, so
    // after one arrival every later call returns true at once.
    return changed_.wait_for(lock, slow_limit, [this] { return slow_arrived_; });
}

void LoopbackServer::release_slow_requests()
{
    {
        // The flag is set under the lock so a waiter cannot miss it between its check and its
        // wait. It stays set, so later /slow requests answer at once.
        const std::scoped_lock lock(mutex_);
        slow_released_ = true;
    }
    changed_.notify_all();
}

} // namespace till::framework::plugins::http::testing
