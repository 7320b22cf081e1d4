#pragma once

#include <string>
#include <string_view>

namespace till::asset_table {

// The content-security-policy source of a script: "'sha256-" + base64 of the
// SHA-256 digest of `contents` + "'".
std::string script_hash(std::string_view contents);

} // namespace till::asset_table
