// The bridge's reader of call texts against nlohmann's own parser, on any text: both
// refuse it, or both give the same value, down to each number's kind as the value
// writes it out. The one known difference, -0 read as the unsigned 0, writes the same.
// A text nested deeper than the bound is refused as too deep, and no other is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/calls/json_text.hpp"

namespace {

// The deepest level of arrays and objects in the value, the root at 1.
std::size_t nesting_depth(const nlohmann::json& root)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [value, level] = pending.back();
        pending.pop_back();
        if (!value->is_structured())
            continue;
        deepest = std::max(deepest, level);
        for (const auto& child : *value)
            pending.emplace_back(&child, level + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reference = nlohmann::json::parse(text, nullptr, false);
    const bool too_deep = !reference.is_discarded() && nesting_depth(reference) > till::framework::max_json_depth;
    nlohmann::json read;
    try {
        read = till::framework::read_json_text(text);
    } catch (const till::framework::JsonTooDeep&) {
        // A text that is no JSON may be judged too deep before its fault is found.
        if (!reference.is_discarded() && !too_deep)
            __builtin_trap();
        return 0;
    }
    if (too_deep || read.is_discarded() != reference.is_discarded())
        __builtin_trap();
    if (!reference.is_discarded() && read.dump() != reference.dump())
        __builtin_trap();
    till::framework::free_json(read);
    if (!read.is_null())
        __builtin_trap();
    return 0;
}
