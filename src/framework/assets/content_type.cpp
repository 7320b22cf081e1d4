/*
 * Finds an asset's media type from the extension of its last path segment, matched without regard
 * to case against a fixed table.
 */
#include "framework/assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace till::framework::assets {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types_by_extension{{
    {"html", "text/html"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
}};

bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        // Characters go through unsigned char because std::tolower on a negative char value is
        // undefined.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string_view content_type_for(std::string_view key) noexcept
{
    // With no "/", find_last_of gives npos and npos + 1 wraps to 0, so the whole key is the file
    // name; a dot in a folder name never counts.
    const auto file_name = key.substr(key.find_last_of('/') + 1);
    const auto dot = file_name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return "application/octet-stream";
    }
    // "/fonts/a.WOFF2" gives "WOFF2", which matches "woff2"; "a." gives an empty extension that
    // matches nothing.
    const auto extension = file_name.substr(dot + 1);
    for (const auto& [known, type] : types_by_extension) {
        if (equal_ignoring_case(extension, known)) {
            return type;
        }
    }
    return "application/octet-stream";
}

} // namespace till::framework::assets
