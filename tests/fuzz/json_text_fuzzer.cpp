// The bridge's reader of call texts against nlohmann's own parser, on any text: both
// refuse it, or both give the same value, down to each number's kind as the value
// writes it out. The one known difference, -0 read as the unsigned 0, writes the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/json_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = till::framework::read_json_text(text);
    const auto reference = nlohmann::json::parse(text, nullptr, false);
    if (read.is_discarded() != reference.is_discarded())
        __builtin_trap();
    if (!reference.is_discarded() && read.dump() != reference.dump())
        __builtin_trap();
    till::framework::free_json(read);
    if (!read.is_null())
        __builtin_trap();
    return 0;
}
