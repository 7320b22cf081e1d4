/*
 * A lease takes the most recently idled multi handle, or makes a new one, and on destruction hands
 * it back to the pool.
 */
#include "framework/plugins/http/connection_pool.hpp"

#include <utility>

namespace till::framework::plugins::http {

ConnectionPool::Lease::Lease(ConnectionPool& pool) : pool_(pool)
{
    {
        const std::scoped_lock lock(pool_.mutex_);
        if (!pool_.idle_.empty()) {
            multi_ = std::move(pool_.idle_.back());
            pool_.idle_.pop_back();
            return;
        }
    }
    // Made outside the lock; it may stay null, and a null handle is never pooled.
    multi_.reset(curl_multi_init());
}

ConnectionPool::Lease::~Lease()
{
    if (!multi_) {
        return;
    }
    const std::scoped_lock lock(pool_.mutex_);
    // Beyond eight idle handles, this one is dropped with the lease.
    if (pool_.idle_.size() < kept) {
        pool_.idle_.push_back(std::move(multi_));
    }
}

} // namespace till::framework::plugins::http
