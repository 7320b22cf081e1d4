/*
 * Serves the misbehaving peers that FaultServer describes. The constructor binds a loopback
 * listener; for never_accepts it only fills the accept queue and starts no thread. For every other
 * fault it starts one poll loop that accepts connections, reads each request up to the blank line
 * ending its head, then calls answer() on every pass to play the fault. connections_ is touched
 * only by that thread, while accepted_ is atomic because tests read it from their own thread; the
 * jthread, declared last, is stopped and joined before the sockets close.
 */
#include "fault_server.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string_view>

#include "support/loopback_port.hpp"

namespace till::framework::plugins::http::testing {
namespace {

using namespace std::chrono_literals;

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// Keeps sending because send() may take only part of the text; MSG_NOSIGNAL makes a closed peer an
// error return rather than SIGPIPE. Stops and returns false at the first call that sends nothing
// or fails.
bool send_all(int socket, std::string_view text)
{
    while (!text.empty()) {
        const auto sent = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

} // namespace

FaultServer::FaultServer(Fault fault)
    : fault_(fault),
      listener_(till::testing::loopback_socket(SOCK_STREAM)),
      port_(till::testing::port_of(listener_.get()))
{
    // A backlog of 0 for never_accepts keeps the queue as small as the system allows; other faults
    // use 128.
    if (::listen(listener_.get(), fault == Fault::never_accepts ? 0 : 128) != 0)
        throw std::runtime_error("the fault server could not listen");
    if (fault == Fault::never_accepts) {
        // Two connections fill a queue of none; the system drops the next ones' SYNs.
        for (int filler = 0; filler < 2; ++filler) {
            // Non-blocking, so connect() returns at once instead of waiting for a handshake the
            // server will never complete.
            handles::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            const auto target = loopback(port_);
            ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target);
            // The fillers are kept for the server's lifetime so that they go on occupying the
            // queue.
            queue_fillers_.push_back(std::move(socket));
        }
        // No thread is started, so no connection is ever accepted.
        return;
    }
    // Started last, after the listener is listening, since serve() uses listener_ at once.
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

FaultServer::~FaultServer() = default;

void FaultServer::accept_one()
{
    // Accepted sockets are non-blocking, so recv and send in the single serving thread never stall
    // other connections; a failed accept is ignored.
    handles::FileDescriptor socket(::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK));
    if (socket) {
        ++accepted_;
        // Appended with an empty request and a next_byte at the clock's epoch, so a trickle sends
        // its first byte right away.
        connections_.push_back(
            Connection{.socket = std::move(socket), .request = {}, .head_sent = false, .next_byte = {}});
    }
}

void FaultServer::answer(Connection& connection) const
{
    using Stage = Connection::Stage;
    const int socket = connection.socket.get();
    // answer() runs on every pass of the loop, so head_sent makes each head go out only once.
    const auto head_once = [&](std::string_view head) {
        if (!connection.head_sent) {
            send_all(socket, head);
            connection.head_sent = true;
        }
    };
    switch (fault_) {
    case Fault::headers_only:
        // Promises 10 bytes and sends none, so the client waits for a body that never comes.
        head_once("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
        connection.stage = Stage::quiet;
        return;
    case Fault::declared_large:
        head_once("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
        connection.stage = Stage::quiet;
        return;
    case Fault::trickle:
        head_once("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // One byte per 200 ms: the 100000 declared bytes would take 20000 s, yet a byte always
        // arrives before a stall limit of 1 s.
        if (std::chrono::steady_clock::now() >= connection.next_byte) {
            send_all(socket, "x");
            connection.next_byte = std::chrono::steady_clock::now() + 200ms;
        }
        return;
    case Fault::endless_body: {
        // No length and Connection: close, so the body only ends when the connection does.
        head_once("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        static const std::string block(64 * 1024, 'x');
        // A non-blocking send: as much as the socket takes now, until the peer goes.
        if (::send(socket, block.data(), block.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
            connection.stage = Stage::quiet;
        }
        return;
    }
    // These write nothing; never_accepts has no serving thread, so it never gets here.
    case Fault::silent:
    case Fault::never_accepts:
        connection.stage = Stage::quiet;
        return;
    }
}

void FaultServer::serve(std::stop_token stop)
{
    char chunk[4096];
    while (!stop.stop_requested()) {
        // Rebuilt each pass: entry 0 is the listener, and entry at + 1 is connections_[at].
        std::vector<pollfd> watched{{.fd = listener_.get(), .events = POLLIN, .revents = 0}};
        for (const auto& connection : connections_) {
            watched.push_back({.fd = connection.socket.get(), .events = POLLIN, .revents = 0});
        }
        ::poll(watched.data(), watched.size(), 20);
        if ((watched[0].revents & POLLIN) != 0) {
            // A new connection is appended beyond the watched list, so this pass's loop leaves it
            // out and it is first polled on the next pass.
            accept_one();
        }
        for (std::size_t at = 0; at + 1 < watched.size(); ++at) {
            auto& connection = connections_[at];
            if ((watched[at + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const auto got = ::recv(connection.socket.get(), chunk, sizeof chunk, 0);
                // End of stream or a real error closes the connection; EAGAIN keeps it.
                if (got == 0 || (got < 0 && errno != EAGAIN)) {
                    connection.stage = Connection::Stage::closed;
                    continue;
                }
                // Only a connection still reading keeps the bytes; whatever arrives later is read
                // and dropped.
                if (got > 0 && connection.stage == Connection::Stage::reading) {
                    connection.request.append(chunk, static_cast<std::size_t>(got));
                    // The end of the head is enough: a request body is not waited for.
                    if (connection.request.find("\r\n\r\n") != std::string::npos) {
                        connection.stage = Connection::Stage::answering;
                    }
                }
            }
            if (connection.stage == Connection::Stage::answering) {
                answer(connection);
            }
        }
        // Closed connections are removed only after the loop, so indices into watched and
        // connections_ stay aligned while it runs.
        std::erase_if(
            connections_, [](const auto& connection) { return connection.stage == Connection::Stage::closed; });
    }
}

} // namespace till::framework::plugins::http::testing
