/*
 * Other threads hand work over through the mutex-guarded `starting_` and `cancelling_` queues and
 * then wake the multi handle. The loop's thread alone moves that work into `running_`, drives
 * libcurl, and ends transfers through `end`. `end` removes a transfer from `running_`, lowers the
 * count and calls `done`, so `done` runs at most once per transfer. When the multi handle cannot
 * be made, the loop still runs, and each start fails into its `done`.
 */
#include "framework/plugins/http/transfer_loop.hpp"

#include <algorithm>
#include <utility>

#include "handles/curl_global.hpp"

namespace till::framework::plugins::http {
namespace {

// The longest the loop sleeps without a socket or a timer of libcurl's to wake it;
// starts and cancels wake it at once.
constexpr int idle_wait_ms = 1000;
// About as many connections as exchanges run at once on a till.
constexpr long kept_connections = 8;

// An empty handle means libcurl could not be set up globally; `begin` then fails every transfer
// with an error instead of the loop crashing.
handles::CurlMulti make_multi()
{
    if (!handles::ensure_curl_initialised()) {
        return handles::CurlMulti{};
    }
    handles::CurlMulti multi(curl_multi_init());
    if (multi) {
        // `MAXCONNECTS` bounds how many idle connections libcurl keeps for reuse after exchanges
        // finish.
        curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, kept_connections);
    }
    return multi;
}

} // namespace

// `thread_` is the last member, so `limits_` and `multi_` already exist when `serve` starts
// running on the new thread.
TransferLoop::TransferLoop(ExchangeLimits limits)
    : limits_(limits),
      multi_(make_multi()),
      thread_([this](std::stop_token stop) { serve(stop); })
{
}

TransferLoop::~TransferLoop()
{
    // The stop is requested before the wakeup, so when `curl_multi_poll` returns, the loop sees
    // the stop. `join` then waits for `serve` to cancel what remains before the members are
    // destroyed.
    thread_.request_stop();
    if (multi_) {
        curl_multi_wakeup(multi_.get());
    }
    thread_.join();
}

TransferLoop::TransferId TransferLoop::start(ExchangeRequest request, Done done)
{
    TransferId id = 0;
    {
        const std::scoped_lock lock(mutex_);
        // Ids start at 1 and only grow, so no two transfers of one loop share an id.
        id = ++last_id_;
        starting_.push_back(Transfer{.id = id, .request = std::move(request), .done = std::move(done), .exchange = {}});
        // The count rises here, before the loop has seen the transfer, which is why `running`
        // includes exchanges only queued so far.
        ++count_;
    }
    if (multi_) {
        curl_multi_wakeup(multi_.get());
    }
    return id;
}

void TransferLoop::cancel(TransferId transfer)
{
    {
        const std::scoped_lock lock(mutex_);
        // A cancel is only queued. An id that is unknown or already ended finds nothing in `end`
        // and is ignored.
        cancelling_.push_back(transfer);
    }
    if (multi_) {
        curl_multi_wakeup(multi_.get());
    }
}

std::size_t TransferLoop::running() const
{
    const std::scoped_lock lock(mutex_);
    return count_;
}

void TransferLoop::take_new_work(std::vector<Transfer>& started, std::vector<TransferId>& cancelled)
{
    const std::scoped_lock lock(mutex_);
    // Whole queues are swapped out, so the lock is held only for two moves and never while libcurl
    // works.
    started = std::exchange(starting_, {});
    cancelled = std::exchange(cancelling_, {});
}

void TransferLoop::begin(Transfer transfer)
{
    const TransferId id = transfer.id;
    // The transfer goes into `running_` before any set-up, so that a set-up failure can go through
    // `end`, which must find the transfer to call its `done`.
    auto& started = running_.emplace(id, std::move(transfer)).first->second;
    try {
        if (!multi_) {
            throw HttpError("the HTTP client could not be initialised");
        }
        started.exchange = std::make_unique<Exchange>(std::move(started.request), limits_);
        if (curl_multi_add_handle(multi_.get(), started.exchange->handle()) != CURLM_OK) {
            throw HttpError("the HTTP client could not start the request");
        }
    } catch (const HttpError& failure) {
        end(id, failure);
    }
}

void TransferLoop::end(TransferId transfer, ExchangeOutcome outcome)
{
    // An id that is not running returns here. This is what makes a second end, or a cancel that
    // arrives after completion, do nothing.
    const auto found = running_.find(transfer);
    if (found == running_.end()) {
        return;
    }
    auto ended = std::move(found->second);
    running_.erase(found);
    if (ended.exchange) {
        // The easy handle leaves the multi handle before the exchange that owns it is destroyed
        // with `ended` at the end of this function.
        curl_multi_remove_handle(multi_.get(), ended.exchange->handle());
    }
    {
        const std::scoped_lock lock(mutex_);
        --count_;
    }
    // Outside the lock: `done` may start the next hop of a redirect.
    ended.done(std::move(outcome));
}

void TransferLoop::finish_completed()
{
    int queued = 0;
    // Every queued message is read on each pass; `queued` itself is not used.
    while (const CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        void* owner = nullptr;
        // The private pointer is matched against the address of each running `Exchange`, using a
        // linear search over `running_`.
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        const CURLcode result = message->data.result;
        const auto found
            = std::ranges::find_if(running_, [&](const auto& entry) { return entry.second.exchange.get() == owner; });
        // A finished handle with no matching transfer, for instance one already cancelled, is
        // skipped.
        if (found != running_.end()) {
            end(found->first, found->second.exchange->finish(result));
        }
    }
}

void TransferLoop::serve(std::stop_token stop)
{
    std::vector<Transfer> started;
    std::vector<TransferId> cancelled;
    while (!stop.stop_requested()) {
        // Starts are begun before cancels are applied, so a cancel taken in the same batch as its
        // own start still finds the transfer in `running_`.
        take_new_work(started, cancelled);
        for (auto& transfer : started) {
            begin(std::move(transfer));
        }
        for (const TransferId transfer : cancelled) {
            end(transfer, HttpError("request cancelled"));
        }
        // Without a multi handle, `begin` has already failed each start, so the loop only sleeps
        // until more work or a stop arrives.
        if (!multi_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(idle_wait_ms));
            continue;
        }
        int active = 0;
        // `perform` advances every transfer, `finish_completed` collects those that ended, and
        // `poll` sleeps until socket activity, a libcurl timer, a wakeup, or `idle_wait_ms` at
        // most.
        curl_multi_perform(multi_.get(), &active);
        finish_completed();
        curl_multi_poll(multi_.get(), nullptr, 0, idle_wait_ms, nullptr);
    }
    // Starts queued after the last pass are put into `running_` without being begun, so they too
    // receive "request cancelled". Pending cancels can be dropped because everything is ended
    // anyway.
    take_new_work(started, cancelled);
    for (auto& transfer : started) {
        running_.emplace(transfer.id, std::move(transfer));
    }
    while (!running_.empty()) {
        // Each `end` erases its entry, so this loop shrinks `running_` to empty.
        end(running_.begin()->first, HttpError("request cancelled"));
    }
}

} // namespace till::framework::plugins::http
