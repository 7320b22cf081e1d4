#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace till::framework::plugins::updater::testing {

// What the server answers on one path.
struct CannedAnswer {
    int status = 200;
    std::string body;
    std::string location; // of a redirect
    // Announces this Content-Length and streams zeros up to it, as long as the
    // client reads.
    std::optional<std::uint64_t> announced_length;
    // Streams this many zeros without announcing a length.
    std::optional<std::uint64_t> unannounced_length;

    static CannedAnswer with(int status, std::string body = {}) { return {status, std::move(body), {}, {}, {}}; }
    static CannedAnswer redirect(int status, std::string location) { return {status, {}, std::move(location), {}, {}}; }
    static CannedAnswer announcing(std::uint64_t length) { return {200, {}, {}, length, {}}; }
    static CannedAnswer streaming(std::uint64_t length) { return {200, {}, {}, {}, length}; }
};

// A web server on 127.0.0.1 and a free port, run on a thread of its own until the
// object goes. With a folder it speaks HTTPS with a self-signed certificate made
// there by openssl for 127.0.0.1; without, plain HTTP.
class TestWebServer {
public:
    explicit TestWebServer(const std::optional<std::filesystem::path>& certificate_folder);
    ~TestWebServer();
    TestWebServer(const TestWebServer&) = delete;
    TestWebServer& operator=(const TestWebServer&) = delete;

    void answer(const std::string& path, CannedAnswer answer);
    std::string url(const std::string& path) const;
    const std::filesystem::path& certificate() const { return certificate_; }
    int requests(const std::string& path) const;
    int requests() const;
    // Bytes of streamed bodies the server managed to hand to the network.
    std::uint64_t streamed_bytes() const { return streamed_bytes_; }

private:
    std::filesystem::path certificate_;
    std::unique_ptr<httplib::Server> server_;
    std::string base_url_;
    mutable std::mutex mutex_;
    std::map<std::string, CannedAnswer> answers_;
    std::map<std::string, int> requests_;
    std::atomic<std::uint64_t> streamed_bytes_{0};
    std::thread thread_;
};

} // namespace till::framework::plugins::updater::testing
