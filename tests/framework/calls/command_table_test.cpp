/*
 * Tests command_table, a compile-time table from command names to handlers, and the single wording
 * used when a name is absent. The table is declared out of order and with names that prefix one
 * another. Finding each name's own handler therefore shows that lookup compares whole names and
 * does not depend on declaration order.
 */
#include <initializer_list>
#include <string_view>

#include <gtest/gtest.h>

#include "framework/calls/command_table.hpp"

namespace till::framework {
namespace {

using Handler = std::string_view (*)();

// Out of order, and with names that are prefixes of others.
constexpr auto table = command_table<Handler>({
    {"fetch_send", [] { return std::string_view("send"); }},
    {"fetch", [] { return std::string_view("fetch"); }},
    {"fetch_cancel_body", [] { return std::string_view("cancel body"); }},
    {"fetch_cancel", [] { return std::string_view("cancel"); }},
    {"a", [] { return std::string_view("a"); }},
});

TEST(CommandTable, FindsEachCommandsOwnHandler)
{
    for (const auto& [name, handler] : {std::pair{"fetch_send", "send"}, std::pair{"fetch", "fetch"},
             std::pair{"fetch_cancel_body", "cancel body"}, std::pair{"fetch_cancel", "cancel"}, std::pair{"a", "a"}}) {
        const auto* found = table.find(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ((*found)(), handler) << name;
    }
}

// Case changes, leading or trailing spaces, partial names, the empty name and a name with a NUL
// byte all miss. The last one is built with an explicit length of 2 so that its NUL is kept.
TEST(CommandTable, TakesOnlyTheNamesExactly)
{
    for (const std::string_view name : std::initializer_list<std::string_view>{"", "A", "Fetch", "fetch_", "fetch_sen",
             "fetch_send ", " fetch", "fetch_cancel_", "b", "0", std::string_view("a\0", 2)})
        EXPECT_EQ(table.find(name), nullptr) << name;
}

TEST(CommandTable, AnswersANameThatIsNotThereInOneWording)
{
    // With an empty name both spaces remain.
    EXPECT_EQ(command_not_found("set_title"), "command set_title not found");
    EXPECT_EQ(command_not_found(""), "command  not found");
}

} // namespace
} // namespace till::framework
