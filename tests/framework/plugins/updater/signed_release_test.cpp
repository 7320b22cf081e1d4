/*
 * Tests check_signed_release, which compares the trusted comment of a package signature with the
 * release the feed offers and throws UpdaterError naming what differs. The refusal helper turns
 * each call into a text, either "accepted" or the error message, so a table of comments can be set
 * against the expected messages. The expected texts show the order of the checks. A comment that
 * does not split into the product name and two more space-separated fields is refused as a whole.
 * Otherwise the version is compared next, as exact text, and the platform last.
 */
#include <gtest/gtest.h>

#include "framework/plugins/updater/signed_release.hpp"
#include "framework/plugins/updater/updater_error.hpp"

namespace till::framework::plugins::updater {
namespace {

// Name, version and platform, in the order the trusted comment carries them; this is the default
// expectation of refusal.
constexpr ReleaseName offered{"orvane", "0.1.37", "linux-x86_64"};

// Returns "accepted" when no UpdaterError is thrown; an exception of any other type escapes and
// fails the test.
std::string refusal(std::string_view trusted_comment, const ReleaseName& expected = offered)
{
    try {
        check_signed_release(trusted_comment, expected);
    } catch (const UpdaterError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(SignedRelease, AcceptsExactlyTheOfferedRelease)
{
    EXPECT_EQ(refusal("orvane 0.1.37 linux-x86_64"), "accepted");
    // A version with a prerelease and build metadata is accepted when the comment repeats it
    // character for character.
    EXPECT_EQ(refusal("orvane 1.0.0-rc.1+build.7 windows-x86_64", {"orvane", "1.0.0-rc.1+build.7", "windows-x86_64"}),
        "accepted");
}

TEST(SignedRelease, RefusesEveryOtherReleaseSayingWhatDiffers)
{
    // Each "not ours" message quotes the whole comment and ends with a closing parenthesis, which
    // every case below adds.
    const std::string not_ours = "the update package is not signed as a release of orvane (its trusted comment is ";
    const std::string version_differs = "the update package is signed as version ";
    const std::string platform_differs = "the update package is signed for the platform ";
    // The version is matched as text, not by semantic precedence, so "0.1.37+rebuild.2" is refused
    // although only its build metadata differs. Two spaces leave an empty version field, a
    // trailing space makes a fourth field, and a trailing tab stays part of the platform.
    const std::vector<std::pair<std::string, std::string>> cases{
        // An old release replayed under a newer version, and near misses of the version.
        {"orvane 0.1.30 linux-x86_64", version_differs + "\"0.1.30\", not as the offered version 0.1.37"},
        {"orvane 0.1.38 linux-x86_64", version_differs + "\"0.1.38\", not as the offered version 0.1.37"},
        {"orvane 0.1.37+rebuild.2 linux-x86_64",
            version_differs + "\"0.1.37+rebuild.2\", not as the offered version 0.1.37"},
        {"orvane 0.1.37-rc.1 linux-x86_64", version_differs + "\"0.1.37-rc.1\", not as the offered version 0.1.37"},
        {"orvane v0.1.37 linux-x86_64", version_differs + "\"v0.1.37\", not as the offered version 0.1.37"},
        {"orvane  linux-x86_64", version_differs + "\"\", not as the offered version 0.1.37"},
        // Another platform's package.
        {"orvane 0.1.37 windows-x86_64", platform_differs + "\"windows-x86_64\", not for linux-x86_64"},
        {"orvane 0.1.37 linux-aarch64", platform_differs + "\"linux-aarch64\", not for linux-x86_64"},
        {"orvane 0.1.37 Linux-x86_64", platform_differs + "\"Linux-x86_64\", not for linux-x86_64"},
        {"orvane 0.1.37 linux-x86_64\t", platform_differs + "\"linux-x86_64\t\", not for linux-x86_64"},
        // Not this product's release, or not in the signing script's form at all.
        {"other 0.1.37 linux-x86_64", not_ours + "\"other 0.1.37 linux-x86_64\")"},
        {"Orvane 0.1.37 linux-x86_64", not_ours + "\"Orvane 0.1.37 linux-x86_64\")"},
        {"orvane 0.1.37", not_ours + "\"orvane 0.1.37\")"},
        {"orvane 0.1.37 linux-x86_64 ", not_ours + "\"orvane 0.1.37 linux-x86_64 \")"},
        {"orvane 0.1.37 linux-x86_64 extra", not_ours + "\"orvane 0.1.37 linux-x86_64 extra\")"},
        {" orvane 0.1.37 linux-x86_64", not_ours + "\" orvane 0.1.37 linux-x86_64\")"},
        {"timestamp:1700000000\tfile:orvane-0.1.37.run\thashed",
            not_ours + "\"timestamp:1700000000\tfile:orvane-0.1.37.run\thashed\")"},
        {"", not_ours + "\"\")"},
    };
    for (const auto& [comment, expected] : cases) {
        // Labels any failure with the comment under test.
        SCOPED_TRACE(comment);
        EXPECT_EQ(refusal(comment), expected);
    }
}

} // namespace
} // namespace till::framework::plugins::updater
