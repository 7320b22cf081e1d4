#pragma once

#include <stdexcept>

namespace till::framework::plugins::store {

// A failed store plugin call. Its text is what page script receives.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file whose contents cannot be used: unreadable, not what the store wrote, or a
// sealed value that no key of this user opens. The store keeps such a file aside and
// goes on without it, where a plain StoreError (a fault of the process, such as
// running out of file descriptors) is reported.
struct DamagedFileError : StoreError {
    using StoreError::StoreError;
};

} // namespace till::framework::plugins::store
