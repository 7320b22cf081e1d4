#pragma once

#include <stdexcept>

namespace till::commands {

// The failure of a host command's work. Its text is the answer the page receives,
// word for word; any other exception escaping the work counts as a crash of the task.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace till::commands
