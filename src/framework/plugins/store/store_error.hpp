#pragma once

#include <stdexcept>

namespace till::plugins::store {

// A failed store plugin call. Its text is what page script receives.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace till::plugins::store
