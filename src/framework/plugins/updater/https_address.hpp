#pragma once

#include <string>

namespace till::framework::plugins::updater {

// Whether `address` parses as an absolute URL whose scheme is https.
bool is_https_address(const std::string& address);

} // namespace till::framework::plugins::updater
