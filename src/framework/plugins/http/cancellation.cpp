/*
 * Guards the cancelled flag and the multi handle of a running transfer with one mutex, so another
 * thread can cancel and wake that transfer.
 */
#include "framework/plugins/http/cancellation.hpp"

namespace till::framework::plugins::http {

void Cancellation::cancel()
{
    const std::scoped_lock lock(mutex_);
    cancelled_ = true;
    // The wakeup runs under the lock detach() takes, so once detach() returns, cancel() no longer
    // touches that handle.
    if (waiting_ != nullptr) {
        curl_multi_wakeup(waiting_);
    }
}

bool Cancellation::cancelled() const
{
    const std::scoped_lock lock(mutex_);
    return cancelled_;
}

void Cancellation::attach(CURLM* multi)
{
    const std::scoped_lock lock(mutex_);
    waiting_ = multi;
}

void Cancellation::detach()
{
    const std::scoped_lock lock(mutex_);
    waiting_ = nullptr;
}

} // namespace till::framework::plugins::http
