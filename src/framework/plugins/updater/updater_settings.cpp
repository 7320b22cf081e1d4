/*
 * Turns the updater section of the packaged configuration into settings, checking its shape before
 * building anything and starting every failure text with the same prefix.
 */
#include "framework/plugins/updater/updater_settings.hpp"

#include <algorithm>

#include "framework/plugins/updater/updater_error.hpp"

namespace till::framework::plugins::updater {

namespace {

[[noreturn]] void unreadable(const std::string& why)
{
    throw UpdaterError("the updater settings cannot be read: " + why);
}

} // namespace

UpdaterSettings UpdaterSettings::from_json(const nlohmann::json& section)
{
    if (!section.is_object())
        unreadable("they must be a JSON object");
    // Any key besides endpoints and pubkey is refused, so a misspelt key is reported rather than
    // ignored.
    for (const auto& [key, value] : section.items())
        if (key != "endpoints" && key != "pubkey")
            unreadable("unknown key \"" + key + "\"");

    const auto endpoints = section.find("endpoints");
    if (endpoints == section.end() || !endpoints->is_array() || endpoints->empty()
        || !std::all_of(endpoints->begin(), endpoints->end(), [](const nlohmann::json& e) { return e.is_string(); }))
        unreadable("\"endpoints\" must be a non-empty list of address texts");
    const auto pubkey = section.find("pubkey");
    if (pubkey == section.end() || !pubkey->is_string())
        unreadable("\"pubkey\" must be a text");

    try {
        return {endpoints->get<std::vector<std::string>>(),
            MinisignKey::from_base64_key_file(pubkey->get_ref<const std::string&>())};
    } catch (const UpdaterError& error) {
        // A public key that fails with an UpdaterError is reported again, its own text after the
        // settings prefix.
        unreadable(error.what());
    }
}

} // namespace till::framework::plugins::updater
