#pragma once

#include <stdexcept>

namespace till::commands::time {

// A failed SNTP synchronisation; what() says what went wrong, in the client's words.
struct SntpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace till::commands::time
