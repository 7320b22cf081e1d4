// Percent-decoding of request paths: whatever the bytes, the result is valid UTF-8
// (checked by GLib's own validator), no more than three bytes per input byte, and a
// text with nothing to decode or repair comes back as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <glib.h>

#include "framework/assets/percent_decoding.hpp"

namespace {

// GLib takes a NUL for the end of the text even when given the length; U+0000 is
// valid UTF-8 all the same, so each run between NULs is validated on its own.
bool valid_utf8(std::string_view text)
{
    while (true) {
        const auto nul = text.find('\0');
        if (!g_utf8_validate_len(text.data(), text.substr(0, nul).size(), nullptr))
            return false;
        if (nul == std::string_view::npos)
            return true;
        text.remove_prefix(nul + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = till::framework::assets::percent_decode_utf8(text);

    if (!valid_utf8(decoded))
        __builtin_trap();
    if (decoded.size() > 3 * text.size())
        __builtin_trap();
    if (text.find('%') == std::string_view::npos && valid_utf8(text) && decoded != text)
        __builtin_trap();
    return 0;
}
