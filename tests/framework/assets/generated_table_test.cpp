/*
 * Checks the asset table generated from the fixture tree under FIXTURE_DIR. Its keys must match
 * the tree and each stream must decode to its file. Identical files share one stream, distinct
 * files keep their own, and streams never overlap in memory. Script hashes come in key order and
 * lookups match only whole keys. Stream identity is compared through the data pointers of the
 * entries' spans.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixture_asset_table.hpp"
#include "fixture_files.hpp"
#include "framework/assets/brotli_stream.hpp"

namespace {

using till::framework::assets::fixture_asset_table;
using till::framework::assets::testing::fixture_file;
using till::framework::assets::testing::tree_keys;

// find is dereferenced without a check, so only keys known to be in the fixture may be passed.
const std::uint8_t* stream_of(std::string_view key) { return fixture_asset_table().find(key)->stream.data(); }

TEST(GeneratedTable, HoldsEveryFileOfTheTreeUnderItsApplicationPath)
{
    std::vector<std::string> keys;
    for (const auto& entry : fixture_asset_table().entries()) {
        keys.emplace_back(entry.key);
    }
    // tree_keys sorts its result, so this also requires the table's entries to be in sorted key
    // order.
    EXPECT_EQ(keys, tree_keys(FIXTURE_DIR));
}

TEST(GeneratedTable, EveryStreamDecodesToItsFile)
{
    for (const auto& entry : fixture_asset_table().entries()) {
        const auto decoded = till::framework::assets::decompress_brotli(entry.stream);
        ASSERT_TRUE(decoded) << entry.key;
        EXPECT_EQ(*decoded, fixture_file(FIXTURE_DIR, entry.key)) << entry.key;
    }
}

TEST(GeneratedTable, IdenticalFilesShareOneStream)
{
    EXPECT_EQ(stream_of("/index.html"), stream_of("/login.html"));
    EXPECT_EQ(stream_of("/index.html"), stream_of("/monitors.html"));
    EXPECT_EQ(stream_of("/index.html"), stream_of("/orvane.html"));
    EXPECT_EQ(stream_of("/orvane/report.html"), stream_of("/orvane/vistel.html"));
    EXPECT_EQ(stream_of("/orvane/settings/games.html"), stream_of("/orvane/settings/printer.html"));
}

TEST(GeneratedTable, DistinctFilesKeepDistinctStreams)
{
    // Each distinct file content counts once in `contents` and each shared stream once in
    // `streams`. Equal sizes mean identical files were merged and no others were.
    std::set<std::vector<std::uint8_t>> contents;
    std::set<const std::uint8_t*> streams;
    for (const auto& entry : fixture_asset_table().entries()) {
        contents.insert(fixture_file(FIXTURE_DIR, entry.key));
        streams.insert(entry.stream.data());
    }
    EXPECT_EQ(streams.size(), contents.size());
    EXPECT_NE(stream_of("/index.html"), stream_of("/orvane/report.html"));
    EXPECT_NE(stream_of("/orvane/report.html"), stream_of("/orvane/settings/printer.html"));
}

TEST(GeneratedTable, StreamsDoNotOverlap)
{
    std::vector<std::span<const std::uint8_t>> streams;
    for (const auto& entry : fixture_asset_table().entries()) {
        streams.push_back(entry.stream);
    }
    // Spans are sorted by start address, and exact repeats (same start and length) are dropped,
    // leaving one span per stream. Each span must then end at or before the next begins: spans at
    // 0 with length 10 and at 10 with length 5 pass, while 0/10 and 8/5 fail.
    std::ranges::sort(streams, {}, [](auto stream) { return stream.data(); });
    const auto last = std::unique(
        streams.begin(), streams.end(), [](auto a, auto b) { return a.data() == b.data() && a.size() == b.size(); });
    streams.erase(last, streams.end());
    for (std::size_t i = 1; i < streams.size(); ++i) {
        EXPECT_LE(streams[i - 1].data() + streams[i - 1].size(), streams[i].data());
    }
}

// Computed apart from the generator: openssl dgst -sha256 -binary FILE | base64
TEST(GeneratedTable, CarriesTheHashOfEveryScriptInKeyOrder)
{
    // Each expected string keeps its surrounding single quotes. The trailing comments give the
    // script each hash belongs to, in key order.
    EXPECT_THAT(fixture_asset_table().script_hashes(),
        testing::ElementsAre("'sha256-82MBinZDcM65NH8u5tRL3yu4USb9FLrJM7YpopRitxE='", // /_app/env.js
            "'sha256-TJoqhRwQLR4f4uuyDe+2oDMrm1xDGg/WRP4hcSxBLGo='",   // /_app/immutable/chunks/Zx9Yw8Vu.js
            "'sha256-rdZl/PNOqXbvcmNfoT5zXYk+nAJjAIQUa6no/9pvKco='")); // /_app/immutable/entry/start.Ab12Cd34.js
}

TEST(GeneratedTable, FindsOnlyWholeKeys)
{
    const auto& table = fixture_asset_table();
    EXPECT_TRUE(table.find("/login.html"));
    // Lookups need the exact key: no ".html" is added, the leading slash is required, a trailing
    // slash is not tolerated, and the empty key finds nothing.
    EXPECT_FALSE(table.find("/login"));
    EXPECT_FALSE(table.find("login.html"));
    EXPECT_FALSE(table.find("/login.html/"));
    EXPECT_FALSE(table.find(""));
    EXPECT_FALSE(table.find("/zzz"));
}

TEST(AssetTableOrder, RefusesEntriesThatAreNotSortedOrRepeatKeys)
{
    // The entries carry empty streams, because only the order of their keys matters to this check.
    const std::vector<till::framework::assets::StoredAsset> unsorted{{"/b", {}}, {"/a", {}}};
    const std::vector<till::framework::assets::StoredAsset> repeated{{"/a", {}}, {"/a", {}}};
    // The constructor takes entries sorted by key without repeats and throws std::invalid_argument
    // otherwise.
    EXPECT_THROW(till::framework::assets::AssetTable(unsorted, {}), std::invalid_argument);
    EXPECT_THROW(till::framework::assets::AssetTable(repeated, {}), std::invalid_argument);
}

} // namespace
