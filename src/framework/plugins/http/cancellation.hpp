#pragma once

#include <mutex>

#include <curl/curl.h>

namespace till::framework::plugins::http {

// The cancel switch of one request, shared by the thread that sends it and the
// thread that cancels it. Safe to use from any thread.
class Cancellation {
public:
    // Marks the request cancelled and wakes its transfer if one is waiting.
    void cancel();
    bool cancelled() const;

    // While a transfer runs, its multi handle is woken by cancel(); the transfer
    // detaches before the handle goes.
    void attach(CURLM* multi);
    void detach();

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    CURLM* waiting_ = nullptr; // not owned
};

} // namespace till::framework::plugins::http
