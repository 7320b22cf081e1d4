#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/config/semantic_version.hpp"

namespace till::framework::plugins::updater {

// One platform's package in the feed.
struct FeedPackage {
    std::string url;       // https address of the installer
    std::string signature; // standard base64 of its minisign signature file
};

// The update feed, a JSON object:
//   {"version": "0.1.37",                       required, a semantic version
//    "date": "2025-03-01T12:00:00Z",            optional text (RFC 3339)
//    "notes": "...",                            optional text
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
// Unknown keys are ignored.
struct UpdateFeed {
    SemanticVersion version;
    std::optional<std::string> date;
    std::optional<std::string> notes;
    std::map<std::string, FeedPackage, std::less<>> platforms; // by "<target>-<arch>"
    nlohmann::json raw;
};

// Throws UpdaterError saying what is wrong with the feed.
UpdateFeed parse_update_feed(std::string_view body);

} // namespace till::framework::plugins::updater
