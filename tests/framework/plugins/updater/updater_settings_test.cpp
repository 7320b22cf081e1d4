/*
 * Tests UpdaterSettings::from_json. It reads the updater's settings section: a non-empty list of
 * endpoint texts, and "pubkey", the base64 text of a whole minisign public key file. The key file
 * must hold exactly two lines, an "untrusted comment:" line and a base64 key line, with LF or CRLF
 * line ends. The key line must be 42 bytes: the algorithm "Ed", eight key id bytes and 32 key
 * bytes. Every refusal is an UpdaterError with the prefix that unreadable() adds.
 */
#include <gtest/gtest.h>

#include "config/deployment.hpp"
#include "framework/plugins/updater/updater_error.hpp"
#include "framework/plugins/updater/updater_settings.hpp"
#include "support/base64_text.hpp"

namespace till::framework::plugins::updater {
namespace {

using nlohmann::json;
using testing::base64_encode;

// The public key the deployment configuration carries, used as a known-good value.
const std::string deployment_key(till::deployment::update_pubkey);
// The {{...}} placeholders are left in the text; the settings keep endpoints as given.
const std::string endpoint = "https://updates.example/update/velmora/orvane/{{target}}-{{arch}}/{{current_version}}";

std::string unreadable(const std::string& why) { return "the updater settings cannot be read: " + why; }

TEST(UpdaterSettings, ReadsTheDeploymentSection)
{
    ASSERT_EQ(deployment_key.size(), 152u);
    const auto settings = UpdaterSettings::from_json({{"endpoints", {endpoint}}, {"pubkey", deployment_key}});
    EXPECT_EQ(settings.endpoints, std::vector<std::string>{endpoint});
    EXPECT_FALSE(settings.public_key.key_id_text().empty());
}

TEST(UpdaterSettings, ReadsTheKeyIdAsMinisignPrintsIt)
{
    // A key file with the key id bytes 01..08: minisign prints them as a little-endian
    // number, without its leading zero.
    std::string key_line = "Ed";
    // Appends the bytes 1 to 8 as the key id. Read little-endian they form 0x0807060504030201,
    // which in hex without its leading zero prints as "807060504030201".
    for (char byte = 1; byte <= 8; ++byte)
        key_line += byte;
    // Thirty-two filler bytes for the key itself, making the 42-byte line the parser expects.
    key_line += std::string(32, '\x07');
    const auto file = "untrusted comment: minisign public key 807060504030201\n" + base64_encode(key_line) + "\n";
    const auto settings = UpdaterSettings::from_json({{"endpoints", {endpoint}}, {"pubkey", base64_encode(file)}});
    EXPECT_EQ(settings.public_key.key_id_text(), "807060504030201");
}

TEST(UpdaterSettings, RefusesSectionsThatCannotBeRead)
{
    const auto bad_key = [](const std::string& file) {
        return json{{"endpoints", {endpoint}}, {"pubkey", base64_encode(file)}};
    };
    // Every malformed key file gets this one message; only a well-formed file with the wrong
    // algorithm gets a message of its own.
    const std::string not_a_key_file = "the updater public key is not the base64 text of a minisign public key file";
    // A key line of the right size, used to build files that are wrong in exactly one other way.
    const std::string good_key_line = base64_encode("Ed" + std::string(40, 'k'));
    // Unknown keys are refused, not ignored. "endpoints" must be an array of texts with at least
    // one element, so a single text, an empty array or a number in the list each fail. Dropping
    // the first base64 character or adding a newline after the base64 makes the text undecodable.
    // A 41-byte key line, a third line, or a first line that is not an untrusted comment are
    // refused too.
    const std::vector<std::pair<json, std::string>> cases{
        {json(), "they must be a JSON object"},
        {json::array({endpoint}), "they must be a JSON object"},
        {json{{"pubkey", deployment_key}}, "\"endpoints\" must be a non-empty list of address texts"},
        {json{{"endpoints", endpoint}, {"pubkey", deployment_key}},
            "\"endpoints\" must be a non-empty list of address texts"},
        {json{{"endpoints", json::array()}, {"pubkey", deployment_key}},
            "\"endpoints\" must be a non-empty list of address texts"},
        {json{{"endpoints", {endpoint, 3}}, {"pubkey", deployment_key}},
            "\"endpoints\" must be a non-empty list of address texts"},
        {json{{"endpoints", {endpoint}}}, "\"pubkey\" must be a text"},
        {json{{"endpoints", {endpoint}}, {"pubkey", nullptr}}, "\"pubkey\" must be a text"},
        {json{{"endpoints", {endpoint}}, {"pubkey", deployment_key}, {"dangerousInsecureTransportProtocol", true}},
            "unknown key \"dangerousInsecureTransportProtocol\""},
        {json{{"endpoints", {endpoint}}, {"pubkey", ""}}, not_a_key_file},
        {json{{"endpoints", {endpoint}}, {"pubkey", deployment_key.substr(1)}}, not_a_key_file},
        {json{{"endpoints", {endpoint}}, {"pubkey", deployment_key + "\n"}}, not_a_key_file},
        // The key line itself rather than the base64 of the whole file.
        {json{{"endpoints", {endpoint}}, {"pubkey", good_key_line}}, not_a_key_file},
        {bad_key("comment\n" + good_key_line + "\n"), not_a_key_file},
        {bad_key("untrusted comment: k\n"), not_a_key_file},
        {bad_key("untrusted comment: k\n" + good_key_line + "\nmore\n"), not_a_key_file},
        {bad_key("untrusted comment: k\n" + base64_encode("Ed" + std::string(39, 'k')) + "\n"), not_a_key_file},
        {bad_key("untrusted comment: k\n" + base64_encode("XY" + std::string(40, 'k')) + "\n"),
            "the updater public key is not an Ed25519 minisign key"},
    };
    for (const auto& [section, why] : cases) {
        SCOPED_TRACE(section.dump());
        try {
            UpdaterSettings::from_json(section);
            ADD_FAILURE() << "accepted";
        } catch (const UpdaterError& error) {
            EXPECT_EQ(error.what(), unreadable(why));
        }
    }
}

TEST(UpdaterSettings, AcceptsAKeyFileWithCrLfLineEnds)
{
    // Both lines end in CRLF and are read like LF lines, unlike the bare newline after the whole
    // base64 text, which is refused above.
    const auto file = "untrusted comment: k\r\n" + base64_encode("Ed" + std::string(40, 'k')) + "\r\n";
    EXPECT_NO_THROW(UpdaterSettings::from_json({{"endpoints", {endpoint}}, {"pubkey", base64_encode(file)}}));
}

} // namespace
} // namespace till::framework::plugins::updater
