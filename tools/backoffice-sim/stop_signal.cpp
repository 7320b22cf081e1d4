#include "stop_signal.hpp"

#include <csignal>

#include <pthread.h>

namespace till::backoffice_sim {

namespace {

sigset_t stop_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

StopSignal::StopSignal(std::function<void()> on_stop)
{
    const sigset_t signals = stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    waiter_ = std::thread([signals, on_stop = std::move(on_stop)] {
        int received = 0;
        sigwait(&signals, &received);
        on_stop();
    });
}

StopSignal::~StopSignal()
{
    // Wakes the waiter if no signal came; after one it has ended and this is harmless.
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
}

} // namespace till::backoffice_sim
