#include "support/test_web_server.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <httplib.h>

#include "support/command_line.hpp"

namespace till::framework::plugins::updater::testing {

namespace {

// The most zeros written in one provider call.
constexpr std::size_t stream_piece = 16 * 1024;

std::filesystem::path make_self_signed_certificate(
    const std::filesystem::path& folder, const std::filesystem::path& key)
{
    const auto certificate = folder / "server-cert.pem";
    run_command("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
                " -addext subjectAltName=IP:127.0.0.1 -keyout "
        + quoted(key) + " -out " + quoted(certificate));
    return certificate;
}

} // namespace

TestWebServer::TestWebServer(const std::optional<std::filesystem::path>& certificate_folder)
{
    if (certificate_folder) {
        const auto key = *certificate_folder / "server-key.pem";
        certificate_ = make_self_signed_certificate(*certificate_folder, key);
        // The key and certificate files must exist before the SSLServer is made; is_valid below
        // reports a failure to load them.
        server_ = std::make_unique<httplib::SSLServer>(certificate_.c_str(), key.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid())
        throw std::runtime_error("the test web server cannot start");

    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        CannedAnswer answer;
        {
            const std::lock_guard lock(mutex_);
            // Counted before the lookup, so requests that get a 404 still appear in requests().
            ++requests_[request.path];
            const auto found = answers_.find(request.path);
            if (found == answers_.end()) {
                response.status = 404;
                return;
            }
            // The copy lets the body be served without holding the mutex, while answer() may
            // replace the entry.
            answer = found->second;
        }
        response.status = answer.status;
        if (!answer.location.empty())
            response.set_header("Location", answer.location);
        // The answer kinds are tried in this order, so an answer with an announced length ignores
        // any body.
        if (answer.announced_length) {
            // httplib passes the length still to send, and each call writes at most 16 KiB of
            // zeros, so 65536 bytes take four calls. Returning false when the client stops reading
            // ends the response, and streamed_bytes_ counts only what was written.
            response.set_content_provider(*answer.announced_length, "application/octet-stream",
                [this](std::size_t, std::size_t length, httplib::DataSink& sink) {
                    const std::string zeros(std::min(length, stream_piece), '\0');
                    if (!sink.write(zeros.data(), zeros.size()))
                        return false;
                    streamed_bytes_ += zeros.size();
                    return true;
                });
        } else if (answer.unannounced_length) {
            response.set_chunked_content_provider("application/octet-stream",
                [this, total = *answer.unannounced_length](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= total) {
                        sink.done();
                        return true;
                    }
                    const std::string zeros(std::min<std::uint64_t>(total - offset, stream_piece), '\0');
                    if (!sink.write(zeros.data(), zeros.size()))
                        return false;
                    streamed_bytes_ += zeros.size();
                    return true;
                });
        } else if (!answer.body.empty()) {
            // A non-empty body is sent as JSON; an empty one with no length sends no content at
            // all.
            response.set_content(answer.body, "application/json");
        }
    });

    // The server listens only on loopback, and the system chooses the port.
    const int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("the test web server cannot bind");
    base_url_ = std::string(certificate_folder ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
    // The thread only listens. The handler and providers run on the server's own threads, hence
    // the mutex and the atomic counter.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing to a server that is not running yet, so wait for it.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestWebServer::~TestWebServer()
{
    // stop() must come before join(), because listen_after_bind returns only after stop.
    server_->stop();
    thread_.join();
}

void TestWebServer::answer(const std::string& path, CannedAnswer answer)
{
    const std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

std::string TestWebServer::url(const std::string& path) const { return base_url_ + path; }

int TestWebServer::requests(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
}

int TestWebServer::requests() const
{
    const std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [path, count] : requests_)
        total += count;
    return total;
}

} // namespace till::framework::plugins::updater::testing
