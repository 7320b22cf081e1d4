#pragma once

#include <string>
#include <string_view>

namespace till::framework::assets {

// Replaces every "%" followed by two hexadecimal digits with that byte (a "%" not
// followed by two such digits stays as it is), then reads the bytes as UTF-8: each
// invalid sequence becomes U+FFFD, one per maximal ill-formed part (the Unicode
// standard's recommended practice, also the WHATWG Encoding one).
std::string percent_decode_utf8(std::string_view text);

} // namespace till::framework::assets
