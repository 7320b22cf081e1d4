#pragma once

#include <stdexcept>

namespace till::framework::plugins::updater {

// Every refusal or failure of the updater: settings that cannot be read, a feed or
// package that cannot be fetched or trusted, an installer that cannot be started.
// The text says what failed and is the answer page script gets.
struct UpdaterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace till::framework::plugins::updater
