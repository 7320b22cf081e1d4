#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace till::framework::plugins::updater {

// Called for every piece of a successful answer's body as it arrives: its length
// and the length the server announced, if it did.
using ChunkCallback = std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> content_length)>;

struct HttpsRequest {
    std::string what;                   // names the resource in error texts: "the update feed"
    std::uint64_t max_body_bytes;       // larger answers are refused, announced ones before their body
    std::chrono::seconds time_limit{0}; // for the whole exchange; zero for none
    ChunkCallback on_chunk;
};

struct HttpsResponse {
    long status = 0;
    std::vector<std::uint8_t> body;
};

// GET over HTTPS only: the address and every redirect it leads to must use https,
// and the server's certificate must be trusted by the system's store, or by the
// one extra CA file given here. Blocking; safe to use from several threads at once.
class HttpsClient {
public:
    // Reads the extra CA file now; throws UpdaterError when it holds no certificate.
    explicit HttpsClient(const std::optional<std::filesystem::path>& extra_ca_file);
    ~HttpsClient();
    HttpsClient(HttpsClient&&) noexcept;
    HttpsClient& operator=(HttpsClient&&) noexcept;

    // Follows up to ten redirects and answers the last response's status and body.
    // Throws UpdaterError on a refused address, a transfer failure or an oversized body.
    HttpsResponse get(const std::string& address, const HttpsRequest& request) const;

private:
    struct ExtraTrust;
    std::unique_ptr<ExtraTrust> extra_trust_;
};

} // namespace till::framework::plugins::updater
