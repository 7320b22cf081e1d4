#include "commands/time/time_offset.hpp"

#include <arpa/inet.h>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "commands/command_error.hpp"
#include "commands/time/sntp_error.hpp"
#include "handles/file_descriptor.hpp"
#include "sntp_server_process.hpp"
#include "support/loopback_port.hpp"

namespace {

using namespace std::chrono;
using till::commands::CommandError;
using till::commands::time::get_time_offset;
using till::commands::time::SntpServer;
using till::commands::time::testing::SntpServerProcess;

// A machine without a reachable name server then fails a lookup in about a second.
const bool quick_resolver = ::setenv("RES_OPTIONS", "timeout:1 attempts:1", 1) == 0;

const std::string prefix = "Error al sincronizar con el servidor SNTP: ";

std::string offset_error(const SntpServer& server)
{
    try {
        get_time_offset(server);
    } catch (const CommandError& error) {
        return error.what();
    }
    return "no error";
}

// Sends one client request from an unconnected socket, which takes a datagram from
// anywhere, and gives where the answer came from; nullopt when none came in 2 seconds.
std::optional<sockaddr_in> answer_source(std::uint16_t server_port)
{
    const till::handles::FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM, 0));
    const int fd = socket.get();
    const timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(server_port);
    std::uint8_t request[48] = {4 << 3 | 3}; // version 4, client mode
    ::sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    std::uint8_t answer[64];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t received = ::recvfrom(fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    return received == 48 ? std::optional(from) : std::nullopt;
}

TEST(TimeOffset, IsLocalClockMinusServerClock)
{
    // 15 years ahead puts the server's clock past 2036, into the next NTP era.
    constexpr std::int64_t fifteen_years = duration_cast<milliseconds>(years{15}).count();
    struct Case {
        std::int64_t server_ahead_ms;
        std::int64_t expected;
    };
    const Case cases[] = {{-2500, 2500}, {2500, -2500}, {0, 0}, {fifteen_years, -fifteen_years}};
    for (const auto& [server_ahead_ms, expected] : cases) {
        const SntpServerProcess server({"--offset-ms", std::to_string(server_ahead_ms)});
        EXPECT_NEAR(get_time_offset({"127.0.0.1", server.port()}), expected, 100) << server_ahead_ms;
    }
}

TEST(TimeOffset, ResolvesTheServerByName)
{
    const SntpServerProcess server({"--offset-ms", "-2500"});
    EXPECT_NEAR(get_time_offset({"localhost", server.port()}), 2500, 100);
}

TEST(TimeOffset, GivesUpAfterThreeSecondsOfSilence)
{
    const SntpServerProcess server({"--silent"});
    const auto start = steady_clock::now();
    const auto error = offset_error({"127.0.0.1", server.port()});
    const auto waited = steady_clock::now() - start;

    EXPECT_EQ(error, prefix + "no answer from 127.0.0.1 within 3 seconds");
    EXPECT_GE(waited, 2900ms);
    EXPECT_LT(waited, 10s);
}

TEST(TimeOffset, IgnoresAnAnswerFromAnotherPortOrAddress)
{
    // The client's socket is connected to the server, so the system drops a datagram
    // from any other source, and the exchange ends as one that got no answer.
    struct Case {
        const char* source;
        std::uint32_t address;
        bool from_server_port;
    };
    const Case cases[] = {{"other-port", INADDR_LOOPBACK, false}, {"other-address", 0x7f000002, true}};
    for (const auto& [source, address, from_server_port] : cases) {
        const SntpServerProcess server({"--answer-from", source});
        // The server does answer, only from elsewhere.
        const auto from = answer_source(server.port());
        ASSERT_TRUE(from) << source;
        EXPECT_EQ(ntohl(from->sin_addr.s_addr), address) << source;
        EXPECT_EQ(ntohs(from->sin_port) == server.port(), from_server_port) << source;

        const auto start = steady_clock::now();
        EXPECT_EQ(offset_error({"127.0.0.1", server.port()}), prefix + "no answer from 127.0.0.1 within 3 seconds")
            << source;
        EXPECT_GE(steady_clock::now() - start, 2900ms) << source;
    }
}

// Every refused answer waits out the answer time-out (a genuine one may still
// come), so the cases of a table run at the same time, each against its own server.
std::vector<std::string> errors_with_servers(const std::vector<std::vector<std::string>>& server_arguments)
{
    std::vector<std::future<std::string>> errors;
    for (const auto& arguments : server_arguments)
        errors.push_back(std::async(std::launch::async, [arguments] {
            const SntpServerProcess server(arguments);
            return offset_error({"127.0.0.1", server.port()});
        }));
    std::vector<std::string> texts;
    for (auto& error : errors)
        texts.push_back(error.get());
    return texts;
}

struct ServerCase {
    std::vector<std::string> server_arguments;
    std::string expected;
};

void expect_errors(const std::vector<ServerCase>& cases)
{
    std::vector<std::vector<std::string>> arguments;
    for (const auto& each : cases)
        arguments.push_back(each.server_arguments);
    const auto errors = errors_with_servers(arguments);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(errors[i], cases[i].expected) << ::testing::PrintToString(cases[i].server_arguments);
}

TEST(TimeOffset, RejectsAnswersTheClientMustNotTrust)
{
    expect_errors({
        {{"--reply", "kiss-o-death"}, prefix + "server refused the request (kiss code RATE)"},
        {{"--reply", "unsynchronised"}, prefix + "server clock is not synchronised"},
        {{"--reply", "client-mode"}, prefix + "answer is not from a server (mode 3)"},
        {{"--reply", "version-7"}, prefix + "answer has unsupported version 7"},
        {{"--reply", "wrong-originate"}, prefix + "answer does not match the request (originate timestamp differs)"},
        {{"--reply", "zero-transmit"}, prefix + "answer has no transmit timestamp"},
        {{"--reply", "short"}, prefix + "answer too short: 40 bytes"},
        // With no receive timestamp the offset would be about 4.6 years off.
        {{"--reply", "zero-receive"}, prefix + "answer has no receive timestamp"},
    });
}

TEST(TimeOffset, RejectsAServerOneSecondOrMoreFromItsReference)
{
    // Root delay / 2 + root dispersion: the server clock's distance from its reference.
    const std::string too_far = prefix + "server clock is too far from its reference (root distance ";
    expect_errors({
        {{"--root-dispersion-ms", "1000"}, too_far + "1.000 seconds)"},
        {{"--root-dispersion-ms", "65536000"}, too_far + "65536.000 seconds)"},
        {{"--root-delay-ms", "2000"}, too_far + "1.000 seconds)"},
        {{"--root-delay-ms", "1000", "--root-dispersion-ms", "500"}, too_far + "1.000 seconds)"},
        {{"--root-delay-ms", "65536000", "--root-dispersion-ms", "65536000"}, too_far + "98304.000 seconds)"},
    });
}

TEST(TimeOffset, AcceptsAServerJustInsideTheDistanceLimit)
{
    const std::vector<std::vector<std::string>> cases{
        {"--root-dispersion-ms", "999"},
        {"--root-delay-ms", "1998"},
        {"--root-delay-ms", "998", "--root-dispersion-ms", "500"},
    };
    for (auto arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        arguments.insert(arguments.end(), {"--offset-ms", "-2500"});
        const SntpServerProcess server(arguments);
        EXPECT_NEAR(get_time_offset({"127.0.0.1", server.port()}), 2500, 100);
    }
}

TEST(TimeOffset, TakesTheGenuineAnswerThatFollowsABogusDatagram)
{
    // A forger on the server's address and port answers first; the client drops what
    // fails its checks and goes on waiting.
    for (const char* bogus :
        {"wrong-originate", "short", "kiss-o-death", "client-mode", "unsynchronised", "zero-receive"}) {
        const SntpServerProcess server({"--first-reply", bogus, "--offset-ms", "-2500"});
        EXPECT_NEAR(get_time_offset({"127.0.0.1", server.port()}), 2500, 100) << bogus;
    }
}

TEST(TimeOffset, ReportsTheLastFailedCheckWhenNoDatagramPasses)
{
    expect_errors({
        {{"--first-reply", "short", "--reply", "wrong-originate"},
            prefix + "answer does not match the request (originate timestamp differs)"},
        {{"--first-reply", "wrong-originate", "--reply", "short"}, prefix + "answer too short: 40 bytes"},
        {{"--first-reply", "kiss-o-death", "--root-dispersion-ms", "1500"},
            prefix + "server clock is too far from its reference (root distance 1.500 seconds)"},
    });
}

TEST(TimeOffset, FailsWhenTheNameDoesNotResolve)
{
    const auto error = offset_error({"no-such-host.invalid", 123});
    EXPECT_EQ(error.rfind(prefix + "cannot resolve no-such-host.invalid: ", 0), 0u) << error;
}

TEST(TimeOffset, FailsAtOnceWhenNothingListens)
{
    // The refusal comes back from the system; the client does not wait out its time-out.
    const auto port = till::testing::free_loopback_port(SOCK_DGRAM);
    EXPECT_EQ(offset_error({"127.0.0.1", port}),
        prefix + "cannot receive the answer from 127.0.0.1:" + std::to_string(port) + ": Connection refused");
}

// A send can fail in ways no server can provoke (no route, no buffer space).
class SendFailsTransport final : public till::commands::time::UdpTransport {
public:
    till::commands::time::Ipv4Endpoint resolve(const std::string&, std::uint16_t port) override
    {
        return {0xC0000201, port}; // 192.0.2.1
    }
    std::optional<std::vector<std::uint8_t>> exchange(const till::commands::time::Ipv4Endpoint&,
        std::span<const std::uint8_t>, milliseconds, const AnswerCheck&) override
    {
        throw till::commands::time::SntpError("cannot send the request to 192.0.2.1:123: Network is unreachable");
    }
};

TEST(TimeOffset, CarriesTheTransportFailureInItsText)
{
    SendFailsTransport transport;
    try {
        get_time_offset({"time.example", 123}, transport);
        FAIL() << "no error";
    } catch (const CommandError& error) {
        EXPECT_EQ(
            std::string(error.what()), prefix + "cannot send the request to 192.0.2.1:123: Network is unreachable");
    }
}

} // namespace
