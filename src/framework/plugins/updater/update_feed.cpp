/*
 * Turns the body of an update feed response into an UpdateFeed and reports every shape error as a
 * malformed-feed UpdaterError. Helpers read required and optional text fields and reject values
 * that are not text. The version is parsed as a semantic version, and each platform entry must be
 * an object with text "url" and "signature". The parsed JSON document is kept in the result as
 * raw.
 */
#include "framework/plugins/updater/update_feed.hpp"

#include "framework/plugins/updater/updater_error.hpp"

namespace till::framework::plugins::updater {

namespace {

[[noreturn]] void malformed(const std::string& why) { throw UpdaterError("the update feed is malformed: " + why); }

// The returned reference points into `object`, so it is valid only while that JSON lives; `where`
// prefixes the message with the platform.
const std::string& required_text(const nlohmann::json& object, const std::string& key, const std::string& where)
{
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string())
        malformed(where + "\"" + key + "\" must be a text");
    return value->get_ref<const std::string&>();
}

// An absent key gives nullopt; any present non-text value, an explicit null included, throws.
std::optional<std::string> optional_text(const nlohmann::json& object, const std::string& key)
{
    const auto value = object.find(key);
    if (value == object.end())
        return std::nullopt;
    if (!value->is_string())
        malformed("\"" + key + "\" must be a text");
    return value->get<std::string>();
}

} // namespace

UpdateFeed parse_update_feed(std::string_view body)
{
    // With exceptions off, invalid JSON yields a discarded value instead of throwing.
    auto raw = nlohmann::json::parse(body, nullptr, false);
    if (raw.is_discarded())
        malformed("it is not JSON");
    if (!raw.is_object())
        malformed("it must be a JSON object");

    const auto& version_text = required_text(raw, "version", "");
    SemanticVersion version;
    // An std::invalid_argument from parse becomes a malformed-feed error; other exceptions pass
    // through.
    try {
        version = SemanticVersion::parse(version_text);
    } catch (const std::invalid_argument& error) {
        malformed(std::string("\"version\" is ") + error.what());
    }

    const auto platforms = raw.find("platforms");
    if (platforms == raw.end() || !platforms->is_object())
        malformed("\"platforms\" must be an object");
    std::map<std::string, FeedPackage, std::less<>> packages;
    for (const auto& [name, entry] : platforms->items()) {
        const auto where = "platform \"" + name + "\": ";
        if (!entry.is_object())
            malformed(where + "it must be an object");
        // The url and signature are copied into FeedPackage here, before raw is moved away.
        packages.emplace(
            name, FeedPackage{required_text(entry, "url", where), required_text(entry, "signature", where)});
    }

    // raw is moved last, after every reference into it has been used.
    return {std::move(version), optional_text(raw, "date"), optional_text(raw, "notes"), std::move(packages),
        std::move(raw)};
}

} // namespace till::framework::plugins::updater
