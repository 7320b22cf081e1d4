/*
 * Checks SemanticVersion::parse and its comparisons. It covers the ordering of pairs of versions,
 * equality that ignores build metadata while text() keeps it, and the refusal of malformed texts
 * with an std::invalid_argument whose message quotes the text. It also checks that leading zeros
 * are allowed in alphanumeric pre-release identifiers.
 */
#include <gtest/gtest.h>

#include "framework/config/semantic_version.hpp"

namespace till::framework {
namespace {

// A shorthand so table rows read as plain text; parse throws on a malformed entry, so a typo in a
// table fails the test instead of comparing a default value.
SemanticVersion v(const char* text) { return SemanticVersion::parse(text); }

// Each pair is in ascending order of precedence, the order of semver.org's examples
// and the cases around them.
TEST(SemanticVersion, OrdersByPrecedence)
{
    // The last pair puts a major of 18446744073709551615, the largest unsigned 64-bit value, above
    // 1.0.0; the refusal table shows that one more no longer parses.
    const std::vector<std::pair<const char*, const char*>> ascending{
        {"0.1.36", "0.1.37"},
        {"0.1.36", "0.2.0"},
        {"0.1.36", "1.0.0"},
        {"0.1.9", "0.1.10"},
        {"1.9.0", "1.10.0"},
        {"1.0.0-alpha", "1.0.0"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
        {"1.0.0-alpha.beta", "1.0.0-beta"},
        {"1.0.0-beta", "1.0.0-beta.2"},
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-beta.11", "1.0.0-rc.1"},
        {"1.0.0-rc.1", "1.0.0"},
        {"1.0.0-9", "1.0.0-10"},
        {"1.0.0-99", "1.0.0-a"},
        {"1.0.0-A", "1.0.0-a"},
        {"0.1.36", "0.1.37-rc.1"},
        {"0.1.37-rc.1", "0.1.37"},
        {"1.0.0", "18446744073709551615.0.0"},
    };
    // Each of <, > and != is asserted on its own, so an operator that disagrees with the others is
    // caught; the trace names the failing pair.
    for (const auto& [lower, higher] : ascending) {
        SCOPED_TRACE(std::string(lower) + " < " + higher);
        EXPECT_LT(v(lower), v(higher));
        EXPECT_GT(v(higher), v(lower));
        EXPECT_NE(v(lower), v(higher));
    }
}

TEST(SemanticVersion, BuildMetadataTakesNoPartInTheOrder)
{
    // Equality ignores everything after '+', both on a release and on a pre-release, yet text()
    // still returns the metadata exactly as given.
    EXPECT_EQ(v("0.1.36+build.5"), v("0.1.36"));
    EXPECT_EQ(v("1.0.0-rc.1+x"), v("1.0.0-rc.1+y"));
    EXPECT_EQ(v("0.1.36+build.5").text(), "0.1.36+build.5");
}

TEST(SemanticVersion, RefusesTextsThatAreNotVersions)
{
    // Each text breaks one rule: too few or too many parts, a prefix, leading zeros in numeric
    // parts, a non-number, an empty pre-release or identifier, a bad character, a numeric
    // identifier with a leading zero, empty metadata, surrounding spaces, or a major one past
    // 2^64−1.
    for (const char* text : {"", "0.1", "0.1.36.1", "v0.1.36", "01.1.36", "0.01.36", "0.1.036", "0.1.x", "0.1.-1",
             "0.1.36-", "0.1.36-al!pha", "0.1.36-rc..1", "0.1.36-01", "0.1.36-rc_1", "0.1.36+", "0.1.36+a..b",
             " 0.1.36", "0.1.36 ", "18446744073709551616.0.0"}) {
        SCOPED_TRACE(text);
        try {
            SemanticVersion::parse(text);
            // Reached only if parse returned, so an accepted text counts as a failure rather than
            // passing silently.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            // The message quotes the whole input between double quotes, so even the empty text
            // gives a readable error.
            EXPECT_EQ(std::string(error.what()), std::string("not a semantic version: \"") + text + "\"");
        }
    }
}

TEST(SemanticVersion, AcceptsLeadingZerosInAlphanumericIdentifiers)
{
    // "0a" holds a letter, so it is an alphanumeric identifier and its leading zero is allowed; it
    // compares as text against "0b".
    EXPECT_LT(v("1.0.0-0a"), v("1.0.0-0b"));
    // The numeric identifier "0" ranks below the alphanumeric "0a", as numbers rank below text in
    // pre-release identifiers.
    EXPECT_LT(v("1.0.0-0"), v("1.0.0-0a"));
}

} // namespace
} // namespace till::framework
