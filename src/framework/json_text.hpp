#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace till::framework {

// Reads a JSON text into a value, exactly as nlohmann::json::parse(text, nullptr,
// false) does (a text that is not JSON gives a discarded value), but fast enough for
// the long number arrays that carry bytes across the bridge. The one difference:
// -0 becomes the unsigned 0 rather than the signed one, the same 0 to every reader.
nlohmann::json read_json_text(std::string_view text);

// Frees what `value` holds and leaves it null. nlohmann frees an array by moving every
// element onto a stack of its own first (which keeps deep nesting off the call
// stack); the long flat arrays of numbers that carry bytes are freed in place here,
// in a quarter of the time.
void free_json(nlohmann::json& value);

} // namespace till::framework
