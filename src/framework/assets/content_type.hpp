#pragma once

#include <string_view>

namespace till::framework::assets {

// The media type of an asset by the extension of its key, compared without regard
// to case; "application/octet-stream" for any other kind. Module scripts must be
// "text/javascript": the web view refuses to run them otherwise.
std::string_view content_type_for(std::string_view key) noexcept;

} // namespace till::framework::assets
