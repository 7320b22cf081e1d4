/*
 * Tests address checking at three levels. The first is UrlScope, both as the deployment grants it
 * and as built from allow and deny entries. The second is UrlPattern, which matches a parsed
 * address part by part. The third is glob_matches on plain strings. Deployment cases put the
 * operator's domain in place of {d}, then expect either no throw or an HttpError whose message
 * names the address. Further tests show deny entries overriding allow entries, an empty allow list
 * refusing everything, and from_entries rejecting entries that are not objects holding a
 * well-formed url string.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/plugins/http/http_error.hpp"
#include "framework/plugins/http/url_pattern.hpp"
#include "framework/plugins/http/url_scope.hpp"
#include "scope_fixture.hpp"

namespace till::framework::plugins::http {
namespace {

using testing::deployment_scope;
using testing::with_domain;

// One address and whether the deployment scope should accept it.
struct ScopeCase {
    const char* address; // "{d}" is the operator's domain
    bool allowed;
};

class DeploymentScope : public ::testing::TestWithParam<ScopeCase> { };

TEST_P(DeploymentScope, AllowsExactlyLocalhostAndHttpsSubdomains)
{
    // The domain is substituted before checking, so the expected message below contains the real
    // address.
    const auto address = with_domain(GetParam().address);
    const auto scope = deployment_scope();
    if (GetParam().allowed) {
        EXPECT_NO_THROW(scope.check(address)) << address;
    } else {
        // Only HttpError is caught. Any other exception escapes and fails the test, and a call
        // that throws never reaches ADD_FAILURE.
        try {
            scope.check(address);
            ADD_FAILURE() << address << " was allowed";
        } catch (const HttpError& refusal) {
            EXPECT_EQ(refusal.what(), "url not allowed on the configured scope: " + address);
        }
    }
}

// Accepted: https on port 443 at any subdomain depth and in any letter case, and http to localhost
// on any port. Refused: the bare domain, a wrong scheme or port, loopback IP literals, userinfo
// before another host, look-alike hosts, the domain placed only in the fragment, query or path,
// empty labels, a trailing dot, other schemes, a missing scheme and text that is not an address.
INSTANTIATE_TEST_SUITE_P(Addresses, DeploymentScope,
    ::testing::Values(
        // HTTPS under the operator's domain, standard port, any path and query.
        ScopeCase{"https://api.{d}/v1/auth/signin", true},
        ScopeCase{"https://api.{d}/v1/keno4min/tickets?startedAt=2025-01-01T00:00:00.000Z&limit=15", true},
        ScopeCase{"https://a.b.{d}/", true}, ScopeCase{"https://api.{d}", true},
        ScopeCase{"https://api.{d}:443/v1", true}, ScopeCase{"HTTPS://API.{d}/v1", true},
        ScopeCase{"https://Api.Velmora.Bet/v1", true},
        // libcurl decodes the host and connects to x.{d}: inside the scope.
        ScopeCase{"https://x%2E{d}/", true},
        // Plain HTTP to localhost, any port.
        ScopeCase{"http://localhost:8787/v1/auth/signin", true}, ScopeCase{"http://localhost/", true},
        ScopeCase{"http://localhost:1", true}, ScopeCase{"http://LOCALHOST:65535/x", true},
        // Everything else.
        ScopeCase{"https://{d}/", false}, ScopeCase{"https://{d}/v1", false}, ScopeCase{"http://api.{d}/v1", false},
        ScopeCase{"http://api.{d}:443/v1", false}, ScopeCase{"https://api.{d}:8443/v1", false},
        ScopeCase{"https://api.{d}:80/v1", false}, ScopeCase{"http://127.0.0.1:8787/v1", false},
        ScopeCase{"http://[::1]:8787/v1", false}, ScopeCase{"https://localhost/", false},
        ScopeCase{"http://localhost.evil.com/", false}, ScopeCase{"http://evil.com/localhost", false},
        ScopeCase{"https://evil.com/", false}, ScopeCase{"https://x.{d}@evil.com/", false},
        ScopeCase{"https://x.{d}:pw@evil.com/", false}, ScopeCase{"https://evil{d}/", false},
        ScopeCase{"https://api.{d}.evil.com/", false}, ScopeCase{"https://evil.com#.{d}/", false},
        ScopeCase{"https://evil.com?.{d}/", false}, ScopeCase{"https://evil.com/.{d}/", false},
        ScopeCase{"https://.{d}/", false}, ScopeCase{"https://a..{d}/", false}, ScopeCase{"https://api.{d}./", false},
        ScopeCase{"wss://api.{d}/", false}, ScopeCase{"ftp://api.{d}/", false}, ScopeCase{"file:///etc/passwd", false},
        ScopeCase{"api.{d}/v1", false}, ScopeCase{"", false}, ScopeCase{"not an address", false}));

TEST(UrlScope, DenyEntriesWinOverAllowEntries)
{
    // admin.example.org matches both lists, and the deny entry decides.
    const auto scope = UrlScope::from_entries(nlohmann::json::array({{{"url", "https://*.example.org/*"}}}),
        nlohmann::json::array({{{"url", "https://admin.example.org/*"}}}));
    EXPECT_NO_THROW(scope.check("https://api.example.org/x"));
    EXPECT_THROW(scope.check("https://admin.example.org/x"), HttpError);
}

TEST(UrlScope, EmptyAllowListAllowsNothing)
{
    // A null deny list is accepted and denies nothing.
    const auto scope = UrlScope::from_entries(nlohmann::json::array(), nullptr);
    EXPECT_THROW(scope.check("http://localhost/"), HttpError);
}

TEST(UrlScope, ReadsOnlyUrlEntries)
{
    // Each text must be refused: a bare string, an array of strings, a wrong key, a non-string
    // url, and urls lacking a scheme separator, a host, or a port after the colon.
    for (const auto* entries :
        {R"("http://localhost:*")", R"(["http://localhost:*"])", R"([{"uri": "http://x"}])", R"([{"url": 7}])",
            R"([{"url": "localhost"}])", R"([{"url": "http://"}])", R"([{"url": "http://localhost:"}])"}) {
        EXPECT_THROW(UrlScope::from_entries(nlohmann::json::parse(entries), nullptr), HttpError) << entries;
    }
}

struct PatternCase {
    const char* pattern;
    const char* address;
    bool matches;
};

class Pattern : public ::testing::TestWithParam<PatternCase> { };

TEST_P(Pattern, MatchesPartByPart)
{
    const UrlPattern pattern(GetParam().pattern);
    // The address is parsed separately so that only the matching step is under test.
    EXPECT_EQ(pattern.matches(ParsedUrl::parse(GetParam().address)), GetParam().matches)
        << GetParam().pattern << " against " << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(Parts, Pattern,
    ::testing::Values(PatternCase{"https://*.example.org/v1/*", "https://a.example.org/v1/x", true},
        PatternCase{"https://*.example.org/v1/*", "https://a.example.org/v2/x", false},
        PatternCase{"https://*.example.org/v1/*", "https://a.example.org/v1", false},
        PatternCase{"https://*.example.org", "https://a.example.org/any/path", true},
        PatternCase{"http://localhost:8080", "http://localhost:8080/", true},
        PatternCase{"http://localhost:8080", "http://localhost:8081/", false},
        PatternCase{"http://localhost:80", "http://localhost/", true},
        PatternCase{"http://localhost", "http://localhost:80/", true},
        PatternCase{"http://localhost", "http://localhost:8080/", false},
        PatternCase{"http://[::1]:*", "http://[::1]:9/", true}, PatternCase{"http://*", "https://example.org/", false},
        PatternCase{"*://example.org", "https://example.org/", true}));

TEST(GlobMatches, StarsStandForAnyRun)
{
    // The empty pattern matches the empty text, and a lone star matches it as well.
    EXPECT_TRUE(glob_matches("", ""));
    EXPECT_TRUE(glob_matches("*", ""));
    EXPECT_TRUE(glob_matches("a*b*c", "aXbYbZc"));
    EXPECT_TRUE(glob_matches("*.x.y", "a.b.x.y"));
    // The star cannot supply the dot before x, so ax.y lacks the literal ".x.y" and fails.
    EXPECT_FALSE(glob_matches("*.x.y", "ax.y"));
    // Matching is anchored at both ends, so the Y after the last literal b makes it fail.
    EXPECT_FALSE(glob_matches("a*b", "aXbY"));
    // A pattern longer than the text fails, because no star can make up the missing c.
    EXPECT_FALSE(glob_matches("abc", "ab"));
}

} // namespace
} // namespace till::framework::plugins::http
