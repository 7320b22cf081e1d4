/*
 * Checks semantic version handling: parse_semver turns a text into a SemVer or throws
 * invalid_argument, and compare gives a negative, zero or positive result.
 */
#include <gtest/gtest.h>

#include "framework/app_context.hpp"

namespace till::framework {
namespace {

TEST(SemVer, OrdersAsSemanticVersioningSays)
{
    // Neighbours must compare strictly both ways; beta.2 precedes beta.11 because numeric
    // identifiers compare as numbers, and 0.1.36 follows all its prereleases.
    const char* ascending[] = {"0.1.9",       "0.1.36-alpha", "0.1.36-alpha.1", "0.1.36-alpha.beta", "0.1.36-beta.2",
                               "0.1.36-beta.11", "0.1.36-rc.1", "0.1.36",         "0.1.37",            "0.2.0",
                               "1.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const SemVer lower = parse_semver(ascending[i]), higher = parse_semver(ascending[i + 1]);
        EXPECT_LT(compare(lower, higher), 0) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(compare(higher, lower), 0) << ascending[i + 1] << " > " << ascending[i];
    }
    EXPECT_EQ(compare(parse_semver("0.1.36+build.5"), parse_semver("0.1.36")), 0);
}

TEST(SemVer, RefusesTextsThatAreNoVersion)
{
    for (const char* text : {"", "0.1", "0.1.x", "01.1.36", "0.1.36-", "0.1.36 ", "v0.1.36", "0.1.36-al!pha"})
        EXPECT_THROW(parse_semver(text), std::invalid_argument) << text;
}

} // namespace
} // namespace till::framework
