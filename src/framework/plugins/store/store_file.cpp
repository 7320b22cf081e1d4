#include "framework/plugins/store/store_file.hpp"

#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/plugins/store/private_file.hpp"
#include "framework/plugins/store/store_error.hpp"

namespace till::framework::plugins::store {
namespace {

constexpr std::array<std::string_view, 1> protected_keys{"access_token"};

DamagedFileError damaged(const std::filesystem::path& file, std::string_view why)
{
    return DamagedFileError("the store file " + file.string() + " is damaged: " + std::string(why));
}

} // namespace

std::optional<nlohmann::json> read_store_file(const std::filesystem::path& file, const TokenProtector& protector)
{
    const auto text = read_private_file(file);
    if (!text) {
        return std::nullopt;
    }
    auto values = nlohmann::json::parse(*text, nullptr, false);
    if (values.is_discarded()) {
        throw damaged(file, "it is not JSON");
    }
    if (!values.is_object()) {
        throw damaged(file, "it does not hold an object of keys");
    }
    for (const auto key : protected_keys) {
        const auto found = values.find(key);
        if (found == values.end()) {
            continue;
        }
        // A secret that no key at hand opens (the keyring locked or gone, the key file
        // lost) is of no use to anyone: it is left out, and the rest of the store stands.
        auto opened = found->is_string() ? protector.open(found->get<std::string>()) : std::nullopt;
        if (opened) {
            *found = std::move(*opened);
        } else {
            values.erase(found);
        }
    }
    return values;
}

void write_store_file(const std::filesystem::path& file, const nlohmann::json& values, const TokenProtector& protector)
{
    auto stored = values;
    for (const auto key : protected_keys) {
        if (const auto found = stored.find(key); found != stored.end()) {
            *found = protector.seal(*found);
        }
    }
    replace_private_file(file, stored.dump(2));
}

} // namespace till::framework::plugins::store
