/*
 * Checks serve_asset against generated fixture tables. An address loses its origin, query and
 * fragment, is percent-decoded, and resolves to itself, to itself plus ".html", or to itself plus
 * "/index.html". Anything unknown gets the fallback shell "/404.html". A candidate whose stream
 * fails to decode is passed over, and a broken fallback shell gives way to "/index.html". A table
 * without the start shell answers nothing for unknown paths, and concurrent calls on one table
 * must give the same bodies.
 */
#include "framework/assets/serve_asset.hpp"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fixture_asset_table.hpp"
#include "fixture_files.hpp"
#include "no_index_asset_table.hpp"

namespace {

using till::framework::assets::AssetTable;
using till::framework::assets::serve_asset;
using till::framework::assets::StoredAsset;
using till::framework::assets::testing::fixture_file;

// Addresses under this origin are read as paths relative to it; an address under any other origin
// is not stripped.
constexpr std::string_view origin = "orvane://localhost";

struct Request {
    std::string_view address;
    std::string_view key;
    std::string_view content_type;
};

class ServeAsset : public testing::TestWithParam<Request> { };

TEST_P(ServeAsset, AnswersWithTheFileOfTheFirstPresentCandidate)
{
    const auto& [address, key, content_type] = GetParam();
    // Each row checks the chosen key, the content type taken from that key's extension, and the
    // body, which must equal the file on disk.
    const auto answer = serve_asset(till::framework::assets::fixture_asset_table(), address, origin);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->key, key);
    EXPECT_EQ(answer->content_type, content_type);
    EXPECT_EQ(answer->body, fixture_file(FIXTURE_DIR, key));
}

constexpr std::string_view html = "text/html";

// Both "/" and the bare origin give "/index.html", and "orvane%2Freport" is decoded to
// "orvane/report" before lookup. The query "?x=1", the fragment "#arriba" and one trailing slash
// are ignored. "/ayuda" finds "/ayuda.html", while "/ayuda/index" names its file directly.
INSTANTIATE_TEST_SUITE_P(Paths, ServeAsset,
    testing::Values(Request{"orvane://localhost/", "/index.html", html},
        Request{"orvane://localhost", "/index.html", html}, Request{"orvane://localhost/login", "/login.html", html},
        Request{"orvane://localhost/orvane/vistel/", "/orvane/vistel.html", html},
        Request{"orvane://localhost/monitors?monitor=2&resolution=1920x1080", "/monitors.html", html},
        Request{"orvane://localhost/orvane%2Freport", "/orvane/report.html", html},
        Request{"orvane://localhost/orvane/settings/printer", "/orvane/settings/printer.html", html},
        Request{"orvane://localhost/orvane/settings/printer/", "/orvane/settings/printer.html", html},
        Request{"orvane://localhost/orvane/settings/printer/?x=1#arriba", "/orvane/settings/printer.html", html},
        Request{"orvane://localhost/login#arriba", "/login.html", html},
        Request{"orvane://localhost/index", "/index.html", html},
        Request{"orvane://localhost/ayuda", "/ayuda.html", html},
        Request{"orvane://localhost/ayuda/index", "/ayuda/index.html", html},
        Request{"orvane://localhost/_app/env.js", "/_app/env.js", "text/javascript"},
        Request{"orvane://localhost/_app/version.json", "/_app/version.json", "application/json"},
        Request{"orvane://localhost/_app/immutable/assets/0.Qw3Er5Ty.css", "/_app/immutable/assets/0.Qw3Er5Ty.css",
            "text/css"},
        Request{"orvane://localhost/assets/icons/print.svg", "/assets/icons/print.svg", "image/svg+xml"},
        Request{"orvane://localhost/favicon.png?v=2", "/favicon.png", "image/png"},
        Request{"orvane://localhost/robots.txt", "/robots.txt", "application/octet-stream"}));

// These paths all get "/404.html" typed as text/html rather than no answer: a doubled trailing
// slash, wrong letter case, an absent script or image, and "/consulta?". In the last one the bare
// "?" starts an empty query, leaving an unknown "/consulta".
INSTANTIATE_TEST_SUITE_P(UnknownPathsGetTheFallbackShell, ServeAsset,
    testing::Values(Request{"orvane://localhost/login//", "/404.html", html},
        Request{"orvane://localhost/_app/immutable/chunks/NoExiste1.js", "/404.html", html},
        Request{"orvane://localhost/assets/images/no-existe.png", "/404.html", html},
        Request{"orvane://localhost/consulta?", "/404.html", html},
        Request{"orvane://localhost/LOGIN", "/404.html", html}, Request{"orvane://localhost/nosuch", "/404.html", html},
        Request{"orvane://localhost/no/such/page", "/404.html", html},
        Request{"orvane://localhost/orvane/games/keno/no-such", "/404.html", html}));

// "%3F" decodes to a literal "?" that stays part of the key, unlike a raw "?" that starts a query.
// "%E9" and "%C3" are not valid UTF-8, so they become U+FFFD and match nothing. "%zz" stays
// literal.
INSTANTIATE_TEST_SUITE_P(PercentEncoding, ServeAsset,
    testing::Values(Request{"orvane://localhost/consulta%3F", "/consulta?.html", html},
        Request{"orvane://localhost/caf%C3%A9", "/café.html", html},
        Request{"orvane://localhost/café", "/café.html", html}, Request{"orvane://localhost/caf%E9", "/404.html", html},
        Request{"orvane://localhost/caf%C3", "/404.html", html}, Request{"orvane://localhost/%zz", "/404.html", html}));

TEST(ServeAssetOrigin, AnEmptyOriginServesABarePath)
{
    const auto& table = till::framework::assets::fixture_asset_table();
    EXPECT_EQ(serve_asset(table, "/login", "")->key, "/login.html");
    // An empty address with an empty origin is the root, so it gets the start shell.
    EXPECT_EQ(serve_asset(table, "", "")->key, "/index.html");
}

TEST(ServeAssetOrigin, AnAddressOfAnotherOriginIsTakenAsAPath)
{
    // The "https" address does not begin with the given origin, so the whole string is looked up
    // as a path and only the fallback shell matches.
    const auto answer = serve_asset(till::framework::assets::fixture_asset_table(), "https://localhost/login", origin);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->key, "/404.html");
}

// The fixture's entries with the stream of each named key replaced by `stream`.
std::vector<StoredAsset> with_streams_replaced(
    std::initializer_list<std::string_view> keys, std::span<const std::uint8_t> stream)
{
    // Copies the fixture's entry list and swaps only the named keys' spans. Keys and their order
    // are unchanged, so the AssetTable constructor's order check still holds.
    const auto entries = till::framework::assets::fixture_asset_table().entries();
    std::vector<StoredAsset> copy(entries.begin(), entries.end());
    for (auto& entry : copy) {
        if (std::find(keys.begin(), keys.end(), entry.key) != keys.end()) {
            entry.stream = stream;
        }
    }
    return copy;
}

TEST(ServeAssetDamage, ADamagedStreamFallsBackToTheNextCandidate)
{
    // Six hand-made bytes that decompress_brotli refuses.
    const std::vector<std::uint8_t> damaged{0x1b, 0xff, 0xff, 0xff, 0xff, 0xff};
    const auto entries = with_streams_replaced({"/ayuda.html"}, damaged);
    const AssetTable table(entries, {});

    const auto answer = serve_asset(table, "orvane://localhost/ayuda", origin);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->key, "/ayuda/index.html");
    EXPECT_EQ(answer->body, fixture_file(FIXTURE_DIR, "/ayuda/index.html"));
}

TEST(ServeAssetDamage, ACutShortStreamFallsBackToTheFallbackShell)
{
    const auto whole = till::framework::assets::fixture_asset_table().find("/login.html")->stream;
    // Keeps only the first half of the real stream, so decoding runs out before the stream ends.
    const auto entries = with_streams_replaced({"/login.html"}, whole.first(whole.size() / 2));
    const AssetTable table(entries, {});

    const auto answer = serve_asset(table, "orvane://localhost/login", origin);
    ASSERT_TRUE(answer);
    // With "/login.html" refused and no later candidate for "/login", the answer drops to the
    // fallback shell.
    EXPECT_EQ(answer->key, "/404.html");
}

TEST(ServeAssetDamage, ADamagedFallbackShellLeavesTheStartShell)
{
    const std::vector<std::uint8_t> damaged{0xff, 0xff};
    const auto entries = with_streams_replaced({"/404.html"}, damaged);
    const AssetTable table(entries, {});

    // The unknown path falls to "/404.html", whose stream fails, so the start shell answers with
    // its intact body.
    const auto answer = serve_asset(table, "orvane://localhost/no/such/page", origin);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->key, "/index.html");
    EXPECT_EQ(answer->body, fixture_file(FIXTURE_DIR, "/index.html"));
}

TEST(ServeAssetDamage, NothingAnswersWhenBothShellsAreDamagedToo)
{
    const std::vector<std::uint8_t> damaged{0xff, 0xff};
    const auto entries
        = with_streams_replaced({"/ayuda.html", "/ayuda/index.html", "/404.html", "/index.html"}, damaged);
    const AssetTable table(entries, {});

    // Every candidate for "/ayuda" and both shells are refused, leaving no answer. Undamaged keys
    // in the same table still serve, as "/login" shows.
    EXPECT_FALSE(serve_asset(table, "orvane://localhost/ayuda", origin));
    EXPECT_EQ(serve_asset(table, "orvane://localhost/login", origin)->key, "/login.html");
}

TEST(ServeAssetWithoutStartShell, UnknownPathsAreNotFound)
{
    // In this table the root and unknown paths find neither a page nor any shell to fall back on,
    // so each call returns an empty answer.
    const auto& table = till::framework::assets::no_index_asset_table();
    EXPECT_FALSE(serve_asset(table, "orvane://localhost/", origin));
    EXPECT_FALSE(serve_asset(table, "orvane://localhost/orvane", origin));
    EXPECT_FALSE(serve_asset(table, "orvane://localhost/login//", origin));
}

TEST(ServeAssetWithoutStartShell, KnownPathsAreStillServed)
{
    const auto& table = till::framework::assets::no_index_asset_table();
    // Trailing-slash pages and exact file keys still resolve as they do in the full table.
    EXPECT_EQ(serve_asset(table, "orvane://localhost/login/", origin)->key, "/login.html");
    EXPECT_EQ(serve_asset(table, "orvane://localhost/assets/logo.svg", origin)->key, "/assets/logo.svg");
}

TEST(ServeAssetThreads, ManyThreadsGetTheSameAnswersAtOnce)
{
    const auto& table = till::framework::assets::fixture_asset_table();
    const std::vector<std::string_view> addresses{"/", "/login", "/orvane/vistel/", "/_app/env.js", "/favicon.png"};
    // Expected bodies are computed first, on this thread alone. Eight threads then make 200 calls
    // each, thread t starting at address t mod 5, so different threads request different files at
    // the same moment.
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto address : addresses) {
        expected.push_back(serve_asset(table, address, "")->body);
    }
    std::vector<int> mismatches(8, 0);
    {
        // The jthreads join when this block ends, so `mismatches` is read only after every thread
        // finishes. Each thread writes only its own slot.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < mismatches.size(); ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    const auto i = (t + static_cast<std::size_t>(round)) % addresses.size();
                    // The comparison adds 1 for each body that differs from the single-threaded
                    // one.
                    mismatches[t] += serve_asset(table, addresses[i], "")->body != expected[i];
                }
            });
        }
    }
    for (const auto count : mismatches) {
        EXPECT_EQ(count, 0);
    }
}

} // namespace
