#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace till::framework {

// The deepest nesting of arrays and objects a JSON text may have to be read: no call
// comes near it, and nlohmann's writer, which recurses once per level, stays far from
// the end of any thread's stack at this depth.
inline constexpr std::size_t max_json_depth = 512;

// A JSON text nested deeper than max_json_depth.
class JsonTooDeep : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a JSON text into a value, exactly as nlohmann::json::parse(text, nullptr,
// false) does (a text that is not JSON gives a discarded value), but fast enough for
// the long number arrays that carry bytes across the bridge. The one difference:
// -0 becomes the unsigned 0 rather than the signed one, the same 0 to every reader.
// Throws JsonTooDeep for a text whose arrays and objects nest deeper than
// max_json_depth, before any value of that depth is built.
nlohmann::json read_json_text(std::string_view text);

// Frees what `value` holds and leaves it null, at any depth without recursing. The
// long flat arrays of numbers that carry bytes are freed in place, in a quarter of
// the time nlohmann's own release takes (it moves every element onto a stack first).
void free_json(nlohmann::json& value);

} // namespace till::framework
