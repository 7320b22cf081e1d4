#pragma once

#include <string_view>

namespace till::framework::plugins::http {

// The standard reason phrase of a status code (RFC 9110), empty for codes it does
// not name. HTTP/2 answers carry no phrase of their own; this one stands in.
std::string_view standard_status_text(long status);

} // namespace till::framework::plugins::http
