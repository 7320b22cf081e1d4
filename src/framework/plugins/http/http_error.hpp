#pragma once

#include <stdexcept>

namespace till::framework::plugins::http {

// A failed HTTP plugin call. Its text is what page script receives.
struct HttpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace till::framework::plugins::http
