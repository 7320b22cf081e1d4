// The back-office simulator: a stand-in for the betting company's service, for the
// till's tests and demonstrations. It listens on 127.0.0.1 only.
#include <atomic>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>
#include <sys/socket.h>

#include "access_control.hpp"
#include "back_office.hpp"
#include "fault_injection.hpp"
#include "http_api.hpp"
#include "iso_time.hpp"
#include "password_hash.hpp"
#include "round_schedule.hpp"
#include "sim_options.hpp"
#include "stop_signal.hpp"
#include "user_directory.hpp"

namespace {

using namespace till::backoffice_sim;

// Rounds already drawn when the simulator starts, so that the television's table
// of results is full from the first request.
constexpr int rounds_before_start = 6;
constexpr std::size_t workers = 32;

int print_password_hash()
{
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::cerr << "backoffice-sim: no password on standard input\n";
        return 2;
    }
    std::cout << hash_password(password) << '\n';
    return 0;
}

// Set when serving is over, on every way out of serve().
class FinishedFlag {
public:
    explicit FinishedFlag(std::atomic<bool>& flag) : flag_(flag) { }
    ~FinishedFlag() { flag_ = true; }
    FinishedFlag(const FinishedFlag&) = delete;
    FinishedFlag& operator=(const FinishedFlag&) = delete;

private:
    std::atomic<bool>& flag_;
};

int serve(const SimOptions& options)
{
    httplib::Server server;
    std::atomic<bool> finished = false;
    // The stop signals are caught from here on, before the port is printed, so that
    // a stop sent as soon as the port is known is not lost. httplib ignores a stop()
    // that comes before it runs, so an early stop waits for the server to run.
    const StopSignal stop_signal([&server, &finished] {
        while (!server.is_running() && !finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds{5});
        }
        server.stop();
    });
    const FinishedFlag finished_on_exit(finished);

    const UserDirectory directory = UserDirectory::load(options.data_file);
    const Instant origin = now() - options.round_length * (rounds_before_start - 1);
    BackOffice office(directory, RoundSchedule{origin, options.round_length, options.closed_part});
    if (!options.preload_user.empty()) {
        const Account* seller = directory.find_by_username(options.preload_user);
        if (seller == nullptr) {
            std::cerr << "backoffice-sim: --preload-tickets names no operator " << options.preload_user << '\n';
            return 2;
        }
        office.preload(seller->user, options.preload_count);
    }
    AccessControl access(directory);
    const FaultInjection faults(options.faults);

    // httplib's default, SO_REUSEPORT, would let a second simulator share a port in
    // use and split the requests between the two.
    server.set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Each keep-alive connection holds a worker; httplib's default of eight would make
    // a till with many open connections wait for a free one. httplib owns the queue.
    server.new_task_queue = [] { return new httplib::ThreadPool(workers); };
    install_http_api(server, office, access, faults);
    const std::string host = "127.0.0.1";
    const int port = options.port == 0 ? server.bind_to_any_port(host)
                                       : (server.bind_to_port(host, options.port) ? options.port : -1);
    if (port < 0) {
        std::cerr << "backoffice-sim: cannot listen on " << host << ':' << options.port << '\n';
        return 1;
    }
    std::cout << port << '\n' << "Back office listening on http://localhost:" << port << "/v1" << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const SimOptions options = parse_options({argv + 1, static_cast<std::size_t>(argc - 1)});
        if (options.help) {
            std::cout << usage_text;
            return 0;
        }
        if (options.hash_password) {
            return print_password_hash();
        }
        return serve(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "backoffice-sim: " << error.what() << "\n\n" << usage_text;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "backoffice-sim: " << error.what() << '\n';
        return 1;
    }
}
