/*
 * Turns one SNTP measurement into the till's offset in whole milliseconds, local minus server, and
 * rewraps the client's failures as command errors; the one-argument form runs the exchange over a
 * real UDP transport made for that call.
 */
#include "commands/time/time_offset.hpp"

#include <chrono>

#include "commands/command_error.hpp"
#include "commands/time/posix_udp_transport.hpp"
#include "commands/time/sntp_client.hpp"
#include "commands/time/sntp_error.hpp"
#include "config/deployment.hpp"

namespace till::commands::time {

SntpServer deployment_time_server() { return {std::string(deployment::time_server)}; }

std::int64_t get_time_offset(const SntpServer& server)
{
    PosixUdpTransport transport;
    return get_time_offset(server, transport);
}

std::int64_t get_time_offset(const SntpServer& server, UdpTransport& transport)
{
    using namespace std::chrono;
    duration<double> server_ahead;
    try {
        server_ahead = measure_clock_offset(server.host, server.port, transport);
    } catch (const SntpError& error) {
        throw CommandError(std::string("Error al sincronizar con el servidor SNTP: ") + error.what());
    }
    const auto local = system_clock::now();
    const auto server_now = system_clock::now() + duration_cast<nanoseconds>(server_ahead);
    // Local minus (now plus server_ahead) comes to about minus server_ahead: a server 1.2345 s
    // ahead gives -1234 ms, cut toward zero.
    return duration_cast<milliseconds>(local - server_now).count();
}

} // namespace till::commands::time
