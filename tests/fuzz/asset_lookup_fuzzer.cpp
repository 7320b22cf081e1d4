// The asset scheme's lookup on any requested address, over a table packed by the
// real generator: a table that holds the start page answers every request, always
// with one of its own entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fixture_asset_table.hpp"
#include "framework/assets/serve_asset.hpp"

namespace {

void check_answer(std::string_view address, std::string_view origin)
{
    const auto& table = till::framework::assets::fixture_asset_table();
    const auto answer = till::framework::assets::serve_asset(table, address, origin);
    if (!answer)
        __builtin_trap();
    const auto entries = table.entries();
    const bool from_table = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) {
        return entry.key.data() == answer->key.data() && entry.key.size() == answer->key.size();
    });
    if (!from_table || answer->content_type.empty())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    check_answer(address, "orvane://localhost");
    check_answer(address, "");
    return 0;
}
