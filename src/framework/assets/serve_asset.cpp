#include "framework/assets/serve_asset.hpp"

#include <array>
#include <string>
#include <utility>

#include "framework/assets/brotli_stream.hpp"
#include "framework/assets/content_type.hpp"
#include "framework/assets/percent_decoding.hpp"

namespace till::framework::assets {

namespace {

// The application path of a request: query and fragment cut off, the origin and
// one trailing "/" removed, percent-decoded, without its leading "/"; the start
// page when nothing is left.
std::string request_path(std::string_view address, std::string_view origin)
{
    auto path = address.substr(0, address.find_first_of("?#"));
    if (path.starts_with(origin)) {
        path.remove_prefix(origin.size());
    }
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    auto decoded = percent_decode_utf8(path);
    if (decoded.empty()) {
        return "index.html";
    }
    if (decoded.front() == '/') {
        decoded.erase(0, 1);
    }
    return decoded;
}

// The shell for addresses that no file or route answers. The route shells load the
// application relative to their own folder, so one served at a deeper address than its
// own loads nothing; this shell loads it by absolute paths and starts at any depth.
constexpr std::string_view fallback_shell = "/404.html";

} // namespace

std::optional<AssetAnswer> serve_asset(const AssetTable& table, std::string_view address, std::string_view origin)
{
    const auto path = request_path(address, origin);
    const std::array candidates{
        "/" + path,
        "/" + path + ".html",
        "/" + path + "/index.html",
        std::string(fallback_shell),
        std::string("/index.html"),
    };
    for (const auto& candidate : candidates) {
        const auto entry = table.find(candidate);
        if (!entry) {
            continue;
        }
        // A damaged stream counts as absent, so the next candidate still answers.
        auto body = decompress_brotli(entry->stream);
        if (!body) {
            continue;
        }
        return AssetAnswer{entry->key, content_type_for(entry->key), std::move(*body)};
    }
    return std::nullopt;
}

} // namespace till::framework::assets
