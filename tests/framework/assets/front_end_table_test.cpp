// The table packed from a real build of the front end.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_files.hpp"
#include "framework/assets/brotli_stream.hpp"
#include "framework/assets/serve_asset.hpp"
#include "front_end_asset_table.hpp"

namespace {

using till::framework::assets::front_end_asset_table;
using till::framework::assets::testing::fixture_file;
using till::framework::assets::testing::tree_keys;

// Returns where the key's stream starts, or null when the table lacks the key. Comparing these
// pointers tells whether two keys share storage.
const std::uint8_t* stream_of(std::string_view key)
{
    const auto entry = front_end_asset_table().find(key);
    return entry ? entry->stream.data() : nullptr;
}

TEST(FrontEndTable, HoldsEveryFileOfTheBuildAndEachDecodesToIt)
{
    std::vector<std::string> keys;
    // Decodes each entry in table order and compares it with the file on disk. The collected keys
    // must then equal the sorted tree listing, so the table holds exactly the build's files, in
    // sorted order.
    for (const auto& entry : front_end_asset_table().entries()) {
        keys.emplace_back(entry.key);
        const auto decoded = till::framework::assets::decompress_brotli(entry.stream);
        ASSERT_TRUE(decoded) << entry.key;
        EXPECT_EQ(*decoded, fixture_file(FRONT_END_DIR, entry.key)) << entry.key;
    }
    EXPECT_EQ(keys, tree_keys(FRONT_END_DIR));
}

TEST(FrontEndTable, ShellsOfTheSameFolderDepthShareOneStream)
{
    // Pages within one group must point at one stream, and no two groups may share a stream. The
    // single-page groups still count toward the distinct total.
    const std::vector<std::vector<std::string_view>> groups{
        {"/index.html", "/login.html", "/monitors.html", "/orvane.html"},
        {"/orvane/report.html", "/orvane/vistel.html"},
        {"/orvane/settings/games.html", "/orvane/settings/printer.html"},
        {"/orvane/games/keno/keno4min.html"},
        {"/orvane/vistel/games/keno/keno4min.html"},
    };
    // One pointer per group is collected; a set as large as `groups` proves that every group's
    // stream is distinct.
    std::set<const std::uint8_t*> streams_of_groups;
    for (const auto& group : groups) {
        for (const auto key : group) {
            ASSERT_NE(stream_of(key), nullptr) << key;
            EXPECT_EQ(stream_of(key), stream_of(group.front())) << key << " differs from " << group.front();
        }
        streams_of_groups.insert(stream_of(group.front()));
    }
    EXPECT_EQ(streams_of_groups.size(), groups.size());
}

TEST(FrontEndTable, CarriesOneHashPerScript)
{
    std::size_t scripts = 0;
    for (const auto& entry : front_end_asset_table().entries()) {
        // The bool adds as 0 or 1, counting the keys that end in ".js".
        scripts += entry.key.ends_with(".js");
    }
    EXPECT_GT(scripts, 0u);
    // script_hashes must hold exactly one hash per ".js" key, and the count above must be positive
    // so this check cannot pass vacuously.
    EXPECT_EQ(front_end_asset_table().script_hashes().size(), scripts);
}

TEST(FrontEndTable, ServesRoutesAndTheFallbackShellForUnknownPaths)
{
    const auto& table = front_end_asset_table();
    // Folder-style addresses, with or without a trailing slash or a query, map to the page's
    // ".html" file. Unknown pages and unknown scripts get "/404.html", while an existing script
    // such as "/_app/env.js" is served as itself.
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"orvane://localhost/", "/index.html"},
        {"orvane://localhost/login", "/login.html"},
        {"orvane://localhost/orvane/vistel/", "/orvane/vistel.html"},
        {"orvane://localhost/orvane/settings/printer/?x=1", "/orvane/settings/printer.html"},
        {"orvane://localhost/orvane/vistel/games/keno/keno4min", "/orvane/vistel/games/keno/keno4min.html"},
        {"orvane://localhost/_app/immutable/chunks/NoExiste1.js", "/404.html"},
        {"orvane://localhost/nosuch", "/404.html"},
        {"orvane://localhost/no/such/page", "/404.html"},
        {"orvane://localhost/_app/env.js", "/_app/env.js"},
    };
    for (const auto& [address, key] : cases) {
        // The third argument is the origin that the address is read against.
        const auto answer = till::framework::assets::serve_asset(table, address, "orvane://localhost");
        ASSERT_TRUE(answer) << address;
        EXPECT_EQ(answer->key, key) << address;
    }
}

TEST(FrontEndTable, TheFallbackShellLoadsTheApplicationByAbsolutePaths)
{
    const auto shell = till::framework::assets::decompress_brotli(front_end_asset_table().find("/404.html")->stream);
    ASSERT_TRUE(shell);
    const std::string text(shell->begin(), shell->end());
    // The fallback shell answers at any folder depth, so it must import env.js by an absolute
    // path. A "./" reference would resolve against the requested folder instead.
    EXPECT_NE(text.find(R"(import("/_app/env.js"))"), std::string::npos) << text;
    EXPECT_EQ(text.find(R"("./)"), std::string::npos) << text;
}

} // namespace
