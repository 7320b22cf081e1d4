#include "commands/time/sntp_client.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <span>

#include "commands/time/ntp_timestamp.hpp"
#include "commands/time/sntp_error.hpp"

namespace till::commands::time {

namespace {

constexpr std::size_t packet_size = 48;
constexpr unsigned client_version = 4;
constexpr unsigned mode_client = 3;
constexpr unsigned mode_server = 4;
constexpr unsigned leap_unsynchronised = 3;
constexpr unsigned stratum_kiss_of_death = 0;
constexpr unsigned highest_stratum = 15;

// Offsets of the fields in the packet (RFC 4330, section 4).
constexpr std::size_t stratum_at = 1;
constexpr std::size_t root_delay_at = 4;
constexpr std::size_t root_dispersion_at = 8;
constexpr std::size_t reference_id_at = 12;
constexpr std::size_t originate_at = 24;
constexpr std::size_t receive_at = 32;
constexpr std::size_t transmit_at = 40;

// An unsigned big-endian number of `size` bytes.
std::uint64_t read_number(std::span<const std::uint8_t> packet, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | packet[at + i];
    return value;
}

NtpTimestamp read_timestamp(std::span<const std::uint8_t> packet, std::size_t at) { return read_number(packet, at, 8); }

// Root delay / 2 + root dispersion, in seconds: how far the server's clock may be
// from its reference. Both are 16.16 fixed-point seconds, read unsigned as RFC 5905
// has them, so that no negative delay can hide a dispersion.
double root_distance(std::span<const std::uint8_t> packet)
{
    constexpr double units_per_second = 65536;
    return static_cast<double>(read_number(packet, root_delay_at, 4)) / 2 / units_per_second
        + static_cast<double>(read_number(packet, root_dispersion_at, 4)) / units_per_second;
}

// The usual synchronisation-distance limit: a server further from its reference
// than this has no usable time.
constexpr double root_distance_limit_seconds = 1;

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

void write_timestamp(std::span<std::uint8_t> packet, std::size_t at, NtpTimestamp value)
{
    for (std::size_t i = 0; i < 8; ++i)
        packet[at + i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
}

// The kiss code is four ASCII letters from the server; anything else is masked.
std::string kiss_code(std::span<const std::uint8_t> packet)
{
    std::string code;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = packet[reference_id_at + i];
        code += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return code;
}

// The checks RFC 4330 (section 5) asks of a client, and the refusal of answers that
// carry no usable time, in the order that reports the most telling fault: a
// kiss-o'-death carries the unsynchronised leap value too.
void check_answer(std::span<const std::uint8_t> answer, NtpTimestamp sent_transmit)
{
    if (answer.size() < packet_size)
        throw SntpError("answer too short: " + std::to_string(answer.size()) + " bytes");
    const unsigned leap = answer[0] >> 6;
    const unsigned version = (answer[0] >> 3) & 0x7;
    const unsigned mode = answer[0] & 0x7;
    const unsigned stratum = answer[stratum_at];
    if (mode != mode_server)
        throw SntpError("answer is not from a server (mode " + std::to_string(mode) + ")");
    if (read_timestamp(answer, originate_at) != sent_transmit)
        throw SntpError("answer does not match the request (originate timestamp differs)");
    // Servers answer in the request's version; older ones may answer in version 3.
    if (version != 3 && version != 4)
        throw SntpError("answer has unsupported version " + std::to_string(version));
    if (stratum == stratum_kiss_of_death)
        throw SntpError("server refused the request (kiss code " + kiss_code(answer) + ")");
    if (leap == leap_unsynchronised)
        throw SntpError("server clock is not synchronised");
    if (stratum > highest_stratum)
        throw SntpError("server clock is not synchronised (stratum " + std::to_string(stratum) + ")");
    if (const double distance = root_distance(answer); distance >= root_distance_limit_seconds)
        throw SntpError(
            "server clock is too far from its reference (root distance " + seconds_text(distance) + " seconds)");
    if (read_timestamp(answer, receive_at) == 0)
        throw SntpError("answer has no receive timestamp");
    if (read_timestamp(answer, transmit_at) == 0)
        throw SntpError("answer has no transmit timestamp");
}

} // namespace

std::chrono::duration<double> measure_clock_offset(const std::string& host, std::uint16_t port, UdpTransport& transport)
{
    const Ipv4Endpoint server = transport.resolve(host, port);

    std::array<std::uint8_t, packet_size> request{};
    request[0] = static_cast<std::uint8_t>(client_version << 3 | mode_client);
    const NtpTimestamp originate = to_ntp_timestamp(std::chrono::system_clock::now());
    write_timestamp(request, transmit_at, originate);

    // A datagram that fails the checks may be forged or stray: the genuine answer can
    // still follow, so only the time-out ends the wait.
    std::optional<SntpError> last_refusal;
    const auto answer
        = transport.exchange(server, request, sntp_answer_timeout, [&](std::span<const std::uint8_t> datagram) {
              try {
                  check_answer(datagram, originate);
                  return true;
              } catch (const SntpError& refusal) {
                  last_refusal = refusal;
                  return false;
              }
          });
    const NtpTimestamp destination = to_ntp_timestamp(std::chrono::system_clock::now());
    if (!answer && last_refusal)
        throw *last_refusal;
    if (!answer)
        throw SntpError(
            "no answer from " + host + " within " + std::to_string(sntp_answer_timeout.count()) + " seconds");

    // offset = ((T2 − T1) + (T3 − T4)) / 2, each difference taken era-free.
    const double receive_minus_originate = ntp_seconds_between(read_timestamp(*answer, receive_at), originate);
    const double transmit_minus_destination = ntp_seconds_between(read_timestamp(*answer, transmit_at), destination);
    return std::chrono::duration<double>((receive_minus_originate + transmit_minus_destination) / 2);
}

} // namespace till::commands::time
