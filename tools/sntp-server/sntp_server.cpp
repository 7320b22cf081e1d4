// A small SNTP server for tests. It answers client requests on 127.0.0.1 with the
// system clock moved by a chosen offset, or stays silent, or answers with one chosen
// fault so that a client's checks can be tried against a real exchange.
//
//   sntp-server [--port N] [--offset-ms MS] [--silent] [--reply KIND] [--first-reply KIND]
//               [--root-delay-ms MS] [--root-dispersion-ms MS] [--answer-from SOURCE]
//
// KIND: good (default), kiss-o-death, unsynchronised, client-mode, version-7,
// wrong-originate, zero-receive, zero-transmit, short. --first-reply sends a datagram
// of its kind before the reply to each request, as a forger racing the server would.
// The root delay and root dispersion of the reply (not of the first one) are 0 unless
// given; values past the field's range are sent as its largest value. SOURCE: server
// (default), other-port (a second socket on 127.0.0.1 at a free port), other-address
// (a second socket on 127.0.0.2 at the server's port): answers that a client must
// not take for the server's. Port 0 (the default) takes a free port. The port in use
// is printed on the first line of standard output once the server is ready. The
// server runs until it gets SIGTERM or SIGINT.

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "handles/file_descriptor.hpp"

namespace {

enum class Reply {
    good,
    kiss_of_death,
    unsynchronised,
    client_mode,
    version_7,
    wrong_originate,
    zero_receive,
    zero_transmit,
    too_short
};
enum class AnswerFrom { server, other_port, other_address };

struct Options {
    std::uint16_t port = 0;
    std::chrono::milliseconds offset{0};
    bool silent = false;
    Reply reply = Reply::good;
    std::optional<Reply> first_reply;
    std::chrono::milliseconds root_delay{0};
    std::chrono::milliseconds root_dispersion{0};
    AnswerFrom answer_from = AnswerFrom::server;
};

std::optional<Reply> reply_named(std::string_view name)
{
    constexpr std::array<std::pair<std::string_view, Reply>, 9> names{{
        {"good", Reply::good},
        {"kiss-o-death", Reply::kiss_of_death},
        {"unsynchronised", Reply::unsynchronised},
        {"client-mode", Reply::client_mode},
        {"version-7", Reply::version_7},
        {"wrong-originate", Reply::wrong_originate},
        {"zero-receive", Reply::zero_receive},
        {"zero-transmit", Reply::zero_transmit},
        {"short", Reply::too_short},
    }};
    for (const auto& [text, reply] : names)
        if (text == name)
            return reply;
    return std::nullopt;
}

std::optional<AnswerFrom> source_named(std::string_view name)
{
    constexpr std::array<std::pair<std::string_view, AnswerFrom>, 3> names{{
        {"server", AnswerFrom::server},
        {"other-port", AnswerFrom::other_port},
        {"other-address", AnswerFrom::other_address},
    }};
    for (const auto& [text, source] : names)
        if (text == name)
            return source;
    return std::nullopt;
}

[[noreturn]] void usage(const std::string& problem)
{
    std::cerr << "sntp-server: " << problem << "\n"
              << "usage: sntp-server [--port N] [--offset-ms MS] [--silent] [--reply KIND] [--first-reply KIND]\n"
                 "                   [--root-delay-ms MS] [--root-dispersion-ms MS] [--answer-from SOURCE]\n";
    std::exit(2);
}

Options parse_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage("missing value for " + std::string(arg));
            return argv[++i];
        };
        try {
            if (arg == "--port")
                options.port = static_cast<std::uint16_t>(std::stoul(value()));
            else if (arg == "--offset-ms")
                options.offset = std::chrono::milliseconds(std::stoll(value()));
            else if (arg == "--silent")
                options.silent = true;
            else if (arg == "--reply" || arg == "--first-reply") {
                const auto name = value();
                const auto reply = reply_named(name);
                if (!reply)
                    usage("unknown reply kind " + name);
                if (arg == "--reply")
                    options.reply = *reply;
                else
                    options.first_reply = *reply;
            } else if (arg == "--root-delay-ms")
                options.root_delay = std::chrono::milliseconds(std::stoll(value()));
            else if (arg == "--root-dispersion-ms")
                options.root_dispersion = std::chrono::milliseconds(std::stoll(value()));
            else if (arg == "--answer-from") {
                const auto name = value();
                const auto source = source_named(name);
                if (!source)
                    usage("unknown answer source " + name);
                options.answer_from = *source;
            } else
                usage("unknown option " + std::string(arg));
        } catch (const std::logic_error&) {
            usage("bad number for " + std::string(arg));
        }
    }
    return options;
}

// Counted here from the calendar, on its own, rather than from a constant shared
// with the client under test.
std::uint64_t ntp_time(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    constexpr sys_days ntp_epoch = year{1900} / January / 1;
    const auto since = duration_cast<nanoseconds>(when - ntp_epoch);
    const auto seconds_part = duration_cast<seconds>(since);
    const auto era_seconds = static_cast<std::uint32_t>(seconds_part.count() % (std::int64_t{1} << 32));
    const auto nanos = static_cast<std::uint64_t>((since - seconds_part).count());
    const auto fraction = static_cast<std::uint32_t>((nanos << 32) / 1'000'000'000u);
    return static_cast<std::uint64_t>(era_seconds) << 32 | fraction;
}

void put_u64(std::array<std::uint8_t, 48>& packet, std::size_t at, std::uint64_t value)
{
    for (std::size_t i = 0; i < 8; ++i)
        packet[at + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
}

void put_u32(std::array<std::uint8_t, 48>& packet, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        packet[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// NTP's short format: 16.16 fixed-point seconds.
std::uint32_t ntp_short(std::chrono::milliseconds duration)
{
    const auto units = static_cast<std::uint64_t>(duration.count()) * 65536 / 1000;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(units, 0xffffffff));
}

struct Distance {
    std::chrono::milliseconds root_delay{0};
    std::chrono::milliseconds root_dispersion{0};
};

std::array<std::uint8_t, 48> answer_for(const std::uint8_t* request, Reply kind, const Distance& distance,
    const Options& options, std::chrono::system_clock::time_point received)
{
    std::array<std::uint8_t, 48> answer{};
    unsigned leap = 0;
    unsigned version = (request[0] >> 3) & 0x7;
    unsigned mode = 4;
    std::uint8_t stratum = 1;
    std::array<char, 4> reference{'L', 'O', 'C', 'L'};
    switch (kind) {
    case Reply::kiss_of_death:
        leap = 3;
        stratum = 0;
        reference = {'R', 'A', 'T', 'E'};
        break;
    case Reply::unsynchronised:
        leap = 3;
        break;
    case Reply::client_mode:
        mode = 3;
        break;
    case Reply::version_7:
        version = 7;
        break;
    default:
        break;
    }
    answer[0] = static_cast<std::uint8_t>(leap << 6 | version << 3 | mode);
    answer[1] = stratum;
    answer[2] = request[2];
    answer[3] = static_cast<std::uint8_t>(-20); // about a microsecond
    put_u32(answer, 4, ntp_short(distance.root_delay));
    put_u32(answer, 8, ntp_short(distance.root_dispersion));
    std::memcpy(&answer[12], reference.data(), reference.size());
    const auto server_received = received + options.offset;
    put_u64(answer, 16, ntp_time(server_received - std::chrono::seconds(16)));
    std::memcpy(&answer[24], &request[40], 8);
    if (kind == Reply::wrong_originate)
        answer[31] ^= 1;
    if (kind != Reply::zero_receive)
        put_u64(answer, 32, ntp_time(server_received));
    if (kind != Reply::zero_transmit)
        put_u64(answer, 40, ntp_time(std::chrono::system_clock::now() + options.offset));
    return answer;
}

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

// A UDP socket bound to the address and port (0: a free one); none when that fails.
till::handles::FileDescriptor bound_socket(std::uint32_t host_order_address, std::uint16_t port)
{
    till::handles::FileDescriptor fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        std::perror("sntp-server: socket");
        return fd;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host_order_address);
    address.sin_port = htons(port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("sntp-server: bind");
        return {};
    }
    return fd;
}

std::uint16_t port_of(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse_options(argc, argv);

    // Without SA_RESTART, so that a stop signal ends the blocking receive.
    struct sigaction on_stop { };
    on_stop.sa_handler = request_stop;
    sigaction(SIGTERM, &on_stop, nullptr);
    sigaction(SIGINT, &on_stop, nullptr);

    const auto socket = bound_socket(INADDR_LOOPBACK, options.port);
    if (!socket)
        return 1;
    const int fd = socket.get();
    // A short receive time-out lets the loop see a stop that came between two receives.
    const timeval wake_up{0, 200'000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wake_up, sizeof wake_up);
    const std::uint16_t port = port_of(fd);

    // All of 127.0.0.0/8 is loopback, so 127.0.0.2 needs no set-up.
    constexpr std::uint32_t other_loopback_address = 0x7f000002;
    till::handles::FileDescriptor other_socket;
    if (options.answer_from == AnswerFrom::other_port)
        other_socket = bound_socket(INADDR_LOOPBACK, 0);
    else if (options.answer_from == AnswerFrom::other_address)
        other_socket = bound_socket(other_loopback_address, port);
    if (options.answer_from != AnswerFrom::server && !other_socket)
        return 1;
    const int answer_fd = other_socket ? other_socket.get() : fd;
    std::cout << port << std::endl;

    while (!stop_requested) {
        std::array<std::uint8_t, 1024> request{};
        sockaddr_in client{};
        socklen_t client_length = sizeof client;
        const ssize_t size
            = ::recvfrom(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&client), &client_length);
        const auto received = std::chrono::system_clock::now();
        if (size < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            std::perror("sntp-server: recvfrom");
            return 1;
        }
        // Only well-formed client requests (mode 3, versions 1 to 4) are answered.
        const unsigned version = (request[0] >> 3) & 0x7;
        if (size < 48 || (request[0] & 0x7) != 3 || version < 1 || version > 4 || options.silent)
            continue;
        const auto send = [&](Reply kind, const Distance& distance) {
            const auto answer = answer_for(request.data(), kind, distance, options, received);
            const std::size_t answer_size = kind == Reply::too_short ? 40 : answer.size();
            ::sendto(
                answer_fd, answer.data(), answer_size, 0, reinterpret_cast<const sockaddr*>(&client), client_length);
        };
        if (options.first_reply)
            send(*options.first_reply, {});
        send(options.reply, {options.root_delay, options.root_dispersion});
    }
    return 0;
}
