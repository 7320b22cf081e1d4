/*
 * Tests parse_update_feed on feed texts: what it keeps from a valid feed, and the message for each
 * kind of malformed one. Every refusal is an UpdaterError whose text is "the update feed is
 * malformed: " followed by the reason, so the table below holds only the reasons.
 */
#include <gtest/gtest.h>

#include "framework/plugins/updater/update_feed.hpp"
#include "framework/plugins/updater/updater_error.hpp"

namespace till::framework::plugins::updater {
namespace {

TEST(UpdateFeed, ReadsEveryField)
{
    // Keys the parser does not know, such as "extra" and a platform's "size", do not make it
    // refuse the feed.
    const auto feed = parse_update_feed(R"({
        "version": "0.1.37-rc.2",
        "date": "2025-03-01T12:00:00Z",
        "notes": "Mejoras",
        "extra": [1, 2],
        "platforms": {
            "linux-x86_64": {"url": "https://u.example/p.run", "signature": "c2ln"},
            "windows-x86_64": {"url": "https://u.example/p.exe", "signature": "d2lu", "size": 3}
        }
    })");
    EXPECT_EQ(feed.version.text(), "0.1.37-rc.2");
    EXPECT_EQ(feed.date, "2025-03-01T12:00:00Z");
    EXPECT_EQ(feed.notes, "Mejoras");
    ASSERT_EQ(feed.platforms.size(), 2u);
    EXPECT_EQ(feed.platforms.at("linux-x86_64").url, "https://u.example/p.run");
    EXPECT_EQ(feed.platforms.at("linux-x86_64").signature, "c2ln");
    // raw keeps the whole document, including keys the parser ignores.
    EXPECT_EQ(feed.raw.at("extra"), nlohmann::json::array({1, 2}));
}

TEST(UpdateFeed, DateAndNotesMayBeLeftOut)
{
    // Only a missing key leaves date or notes empty; when present they must be texts, as the null
    // date case below shows.
    const auto feed = parse_update_feed(R"({"version": "1.0.0", "platforms": {}})");
    EXPECT_FALSE(feed.date);
    EXPECT_FALSE(feed.notes);
    EXPECT_TRUE(feed.platforms.empty());
}

TEST(UpdateFeed, RefusesMalformedFeedsSayingWhy)
{
    // A null value counts as the wrong type, not as a missing key. A version must pass both the
    // text check and the semantic version check, so "1.0" without a patch number fails the second.
    // A platform entry must be an object with text "url" and "signature".
    const std::vector<std::pair<const char*, std::string>> cases{
        {"", "it is not JSON"},
        {"{\"version\": \"1.0.0\",", "it is not JSON"},
        {"<html>502</html>", "it is not JSON"},
        {"[]", "it must be a JSON object"},
        {"\"1.0.0\"", "it must be a JSON object"},
        {R"({"platforms": {}})", "\"version\" must be a text"},
        {R"({"version": 1, "platforms": {}})", "\"version\" must be a text"},
        {R"({"version": "1.0", "platforms": {}})", "\"version\" is not a semantic version: \"1.0\""},
        {R"({"version": "1.0.0"})", "\"platforms\" must be an object"},
        {R"({"version": "1.0.0", "platforms": []})", "\"platforms\" must be an object"},
        {R"({"version": "1.0.0", "platforms": {"linux-x86_64": "https://u/p"}})",
            "platform \"linux-x86_64\": it must be an object"},
        {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
            "platform \"linux-x86_64\": \"url\" must be a text"},
        {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "https://u/p"}}})",
            "platform \"linux-x86_64\": \"signature\" must be a text"},
        {R"({"version": "1.0.0", "platforms": {"linux-x86_64": {"url": "https://u/p", "signature": null}}})",
            "platform \"linux-x86_64\": \"signature\" must be a text"},
        {R"({"version": "1.0.0", "notes": 5, "platforms": {}})", "\"notes\" must be a text"},
        {R"({"version": "1.0.0", "date": null, "platforms": {}})", "\"date\" must be a text"},
    };
    for (const auto& [body, why] : cases) {
        SCOPED_TRACE(body);
        try {
            parse_update_feed(body);
            // ADD_FAILURE records the accepted case but lets the loop go on to the rest.
            ADD_FAILURE() << "accepted";
        } catch (const UpdaterError& error) {
            EXPECT_EQ(error.what(), "the update feed is malformed: " + why);
        }
    }
}

} // namespace
} // namespace till::framework::plugins::updater
