#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/plugins/updater/minisign_key.hpp"

namespace till::framework::plugins::updater {

// The updater's section of the packaged configuration:
// {"endpoints": [address template, ...], "pubkey": base64 of a minisign key file}.
struct UpdaterSettings {
    std::vector<std::string> endpoints;
    MinisignKey public_key;

    // Throws UpdaterError when the section cannot be read: not an object, a key
    // missing, of the wrong type or unknown, or a public key that does not parse.
    static UpdaterSettings from_json(const nlohmann::json& section);
};

} // namespace till::framework::plugins::updater
