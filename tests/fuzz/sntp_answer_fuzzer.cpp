// The SNTP client's checks on any datagram that comes back from the server: the
// exchange gives an offset within the 68 years that NTP timestamps span, or an
// SntpError, never another exception. The input's first byte steers the scripted
// network side; the rest is the answer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "commands/time/sntp_client.hpp"
#include "commands/time/sntp_error.hpp"
#include "commands/time/udp_transport.hpp"

namespace {

using till::commands::time::Ipv4Endpoint;

constexpr std::uint8_t echo_request_timestamp = 0x01;
constexpr std::size_t originate_at = 24;
constexpr std::size_t transmit_at = 40;
constexpr std::size_t timestamp_size = 8;

// Answers the first request with the fuzzer's datagram and stays silent after it:
// a datagram the client's checks refuse is dropped, as the real transport drops it.
// With `echo_request_timestamp` the answer carries the request's transmit timestamp
// as its originate timestamp, as a genuine server's does, so that the later checks
// are reached too.
class ScriptedServer : public till::commands::time::UdpTransport {
public:
    ScriptedServer(std::uint8_t steering, std::span<const std::uint8_t> answer)
        : steering_(steering),
          answer_(answer.begin(), answer.end())
    {
    }

    Ipv4Endpoint resolve(const std::string&, std::uint16_t port) override { return {0x7f000001, port}; }

    std::optional<std::vector<std::uint8_t>> exchange(const Ipv4Endpoint&, std::span<const std::uint8_t> request,
        std::chrono::milliseconds, const AnswerCheck& is_answer) override
    {
        if (answered_)
            return std::nullopt;
        answered_ = true;
        auto answer = answer_;
        if ((steering_ & echo_request_timestamp) && answer.size() >= originate_at + timestamp_size
            && request.size() >= transmit_at + timestamp_size)
            std::copy_n(request.begin() + transmit_at, timestamp_size, answer.begin() + originate_at);
        if (!is_answer(answer))
            return std::nullopt;
        return answer;
    }

private:
    std::uint8_t steering_;
    std::vector<std::uint8_t> answer_;
    bool answered_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return -1;
    ScriptedServer server(data[0], std::span(data + 1, size - 1));
    try {
        const auto offset = till::commands::time::measure_clock_offset("time.test", 123, server);
        if (!std::isfinite(offset.count()) || std::abs(offset.count()) > 4294967296.0)
            __builtin_trap();
    } catch (const till::commands::time::SntpError&) {
    }
    return 0;
}
