/*
 * Checks that expand_endpoint replaces only exact {{target}}, {{arch}} and {{current_version}}
 * placeholders and leaves every other text as written.
 */
#include <gtest/gtest.h>

#include "framework/plugins/updater/endpoint_template.hpp"

namespace till::framework::plugins::updater {
namespace {

TEST(EndpointTemplate, ReplacesEachPlaceholder)
{
    // The values are taken in the order target, arch, current version, as the first case shows.
    const EndpointValues values{"linux", "x86_64", "0.1.36"};
    // Repeated placeholders are each replaced, while unknown names, single braces and spaces
    // inside the braces stay literal. In "{{{arch}}}" the inner placeholder is replaced and one
    // brace remains on each side.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"https://updates.velmora.bet/update/velmora/orvane/{{target}}-{{arch}}/{{current_version}}",
            "https://updates.velmora.bet/update/velmora/orvane/linux-x86_64/0.1.36"},
        {"https://h/{{target}}/{{target}}", "https://h/linux/linux"},
        {"https://h/feed.json", "https://h/feed.json"},
        {"https://h/{{version}}/{arch}/{{ arch }}", "https://h/{{version}}/{arch}/{{ arch }}"},
        {"https://h/{{{arch}}}", "https://h/{x86_64}"},
        {"", ""},
    };
    // Streaming the template into the assertion makes a failure name the case that broke.
    for (const auto& [address_template, expected] : cases)
        EXPECT_EQ(expand_endpoint(address_template, values), expected) << address_template;
}

TEST(EndpointTemplate, DoesNotExpandPlaceholdersInsideValues)
{
    // Substituted text is not scanned again, so a target value of "{{arch}}" comes out literally
    // rather than becoming "x".
    EXPECT_EQ(expand_endpoint("https://h/{{target}}/{{arch}}", {"{{arch}}", "x", "1.0.0"}), "https://h/{{arch}}/x");
}

} // namespace
} // namespace till::framework::plugins::updater
