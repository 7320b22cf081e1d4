/*
 * Checks the permission table built from the packaged manifests and capabilities, check_call's
 * verdicts on it, glob_match on window labels, and the packaged application config. packaged_table
 * reads every manifest file in the manifest directory and resolves them against the capabilities
 * file. check_call returns CallAllowed, with an optional scope pointer, or a refusal string. The
 * tests fix the grants per plugin, the windows each command admits and the scope each grant hands
 * to its plugin.
 */
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "config/deployment.hpp"
#include "framework/config/packaged_config.hpp"
#include "framework/config/permissions.hpp"

namespace till::framework {
namespace {

// nlohmann's parse throws on malformed JSON, which fails the calling test at once.
nlohmann::json read_json(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The permission table exactly as the till packages it.
const PermissionTable& packaged_table()
{
    // A function-local static built on first use, so the files are read once and every test shares
    // the same table.
    static const PermissionTable table = [] {
        std::vector<PermissionManifest> manifests;
        for (const auto& file : std::filesystem::directory_iterator(TILL_MANIFEST_DIR))
            manifests.push_back(read_permission_manifest(read_json(file.path())));
        return resolve_permissions(read_json(TILL_CAPABILITIES), std::move(manifests));
    }();
    return table;
}

TEST(PackagedPermissions, GrantsExactlyTheTableOfTheTill)
{
    const auto& table = packaged_table();
    // The grant count here and the per-plugin counts below must change together with the packaged
    // capabilities.
    EXPECT_EQ(table.allowed.size(), 117u);
    EXPECT_TRUE(table.denied.empty());

    std::map<std::string, int> per_plugin;
    for (const auto& [command, grant] : table.allowed) {
        // Every grant is local and has one window pattern: main for updater commands and * for
        // every other command.
        EXPECT_TRUE(grant.local) << command;
        ASSERT_EQ(grant.window_patterns.size(), 1u) << command;
        const bool updater = command.starts_with("plugin:updater|");
        EXPECT_EQ(grant.window_patterns.front(), updater ? "main" : "*") << command;
        // Takes the plugin name between the prefix and the bar: for plugin:store|get, find gives
        // 12, so substr(7, 5) yields store.
        ++per_plugin[command.substr(7, command.find('|') - 7)];
    }
    const std::map<std::string, int> expected{{"app", 7}, {"event", 4}, {"http", 5}, {"image", 5}, {"menu", 22},
        {"opener", 2}, {"path", 8}, {"process", 2}, {"resources", 1}, {"store", 14}, {"tray", 11}, {"updater", 4},
        {"webview", 5}, {"window", 27}};
    EXPECT_EQ(per_plugin, expected);
    EXPECT_EQ(table.manifests.size(), 15u);
}

TEST(PackagedPermissions, EveryHttpCommandHasItsOwnScopeOfLocalhostAndTheOperatorDomain)
{
    const auto& table = packaged_table();
    std::set<int> numbers;
    // Each of the five http commands must carry its own scope number, together exactly 1 to 5.
    // Each scope allows localhost on any port and any subdomain of the operator domain, and denies
    // nothing.
    for (const auto* command : {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"}) {
        const auto grant = table.allowed.find(std::string("plugin:http|") + command);
        ASSERT_NE(grant, table.allowed.end()) << command;
        ASSERT_TRUE(grant->second.scope) << command;
        numbers.insert(*grant->second.scope);
        const UrlScope& scope = table.scopes.at(*grant->second.scope);
        const std::vector<nlohmann::json> allow{
            {{"url", "http://localhost:*"}}, {{"url", "https://*." + std::string(deployment::operator_domain) + "/*"}}};
        EXPECT_EQ(scope.allow, allow);
        EXPECT_TRUE(scope.deny.empty());
    }
    EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5}));
    // The opener's scope is global, keyed by plugin name instead of numbered per command.
    const auto& opener = table.global_scopes.at("opener");
    EXPECT_EQ(opener.allow.size(), 4u);
}

// One check: the command, the caller's window label, whether the caller is local, and the expected
// verdict.
struct CallCase {
    const char* command;
    const char* label;
    bool local;
    bool allowed;
};

class CheckingACall : public ::testing::TestWithParam<CallCase> { };

TEST_P(CheckingACall, AllowsOnlyWhatTheTableGrants)
{
    const auto& c = GetParam();
    const auto answer = check_call(packaged_table(), c.command, Caller{c.label, c.local});
    if (c.allowed) {
        ASSERT_TRUE(std::holds_alternative<CallAllowed>(answer)) << std::get<std::string>(answer);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(answer));
        // Each refusal in the cases reads Command, then the command text, then not allowed by ACL.
        EXPECT_EQ(std::get<std::string>(answer), std::string("Command ") + c.command + " not allowed by ACL");
    }
}

// Updater commands admit only the exact label main, not main_0, and a non-local caller is refused
// even for a granted command. Names that differ in case or by a trailing space, unknown plugins
// and plain host names like greet are refused too.
INSTANTIATE_TEST_SUITE_P(Table, CheckingACall,
    ::testing::Values(CallCase{"plugin:updater|check", "main", true, true},
        CallCase{"plugin:updater|check", "DISPLAY2", true, false},
        CallCase{"plugin:updater|download_and_install", "main_0", true, false},
        CallCase{"plugin:store|get", "DISPLAY2", true, true}, CallCase{"plugin:store|set", "DISPLAY1_0", true, true},
        CallCase{"plugin:http|fetch", "DISPLAY2", true, true}, CallCase{"plugin:store|get", "main", false, false},
        CallCase{"plugin:process|restart", "main", false, false},
        CallCase{"plugin:window|close", "DISPLAY2", true, true},
        CallCase{"plugin:window|set_size", "main", true, false},
        CallCase{"plugin:window|set_fullscreen", "main", true, false},
        CallCase{"plugin:window|set_focus", "main", true, false},
        CallCase{"plugin:window|internal_toggle_maximize", "main", true, true},
        CallCase{"plugin:webview|create_webview_window", "DISPLAY2", true, true},
        CallCase{"plugin:webview|set_webview_zoom", "main", true, false},
        CallCase{"plugin:app|set_app_theme", "main", true, false}, CallCase{"plugin:Store|get", "main", true, false},
        CallCase{"plugin:store|get ", "main", true, false}, CallCase{"plugin:nothing|here", "main", true, false},
        CallCase{"greet", "main", true, false}));

TEST(CheckingACall, HandsTheHttpScopeAndTheOpenersGlobalScopeToThePlugin)
{
    const auto http = check_call(packaged_table(), "plugin:http|fetch", Caller{"main", true});
    // http gets its numbered scope with two allow entries. opener gets a pointer into
    // global_scopes itself, compared by address, and store gets no scope at all.
    ASSERT_TRUE(std::get<CallAllowed>(http).scope);
    EXPECT_EQ(std::get<CallAllowed>(http).scope->allow.size(), 2u);
    const auto opener = check_call(packaged_table(), "plugin:opener|open_url", Caller{"main", true});
    EXPECT_EQ(std::get<CallAllowed>(opener).scope, &packaged_table().global_scopes.at("opener"));
    const auto store = check_call(packaged_table(), "plugin:store|get", Caller{"main", true});
    EXPECT_EQ(std::get<CallAllowed>(store).scope, nullptr);
}

TEST(CheckingACall, ADenyGrantWinsOverAnAllowForTheSameWindow)
{
    PermissionTable table;
    table.allowed.emplace("plugin:store|get", CommandGrant{"plugin:store|get", true, {"*"}, {}});
    table.denied.emplace("plugin:store|get", CommandGrant{"plugin:store|get", true, {"DISPLAY*"}, {}});
    // Both entries match DISPLAY1, and the deny wins for it; main matches no deny pattern, so its
    // call is still allowed.
    EXPECT_TRUE(std::holds_alternative<CallAllowed>(check_call(table, "plugin:store|get", Caller{"main", true})));
    EXPECT_TRUE(std::holds_alternative<std::string>(check_call(table, "plugin:store|get", Caller{"DISPLAY1", true})));
}

TEST(Glob, MatchesLabelsAsShellPatterns)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // * matches the empty label and ? matches exactly one character, so *_? takes DISPLAY1_0 but
    // not DISPLAY1_10. Matching is case sensitive and must cover the whole label.
    for (const auto& c :
        {Case{"*", "", true}, Case{"*", "main", true}, Case{"main", "main", true}, Case{"main", "main2", false},
            Case{"main", "Main", false}, Case{"DISPLAY*", "DISPLAY10", true}, Case{"*_?", "DISPLAY1_0", true},
            Case{"*_?", "DISPLAY1_10", false}, Case{"a*b*c", "aXbYbc", true}, Case{"a*b*c", "aXbYb", false}})
        EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(PackagedConfig, HoldsTheMainWindowAndTheUpdaterSection)
{
    const auto document = read_json(TILL_APP_CONFIG);
    // The application config and the package info are both read from this one document; the
    // expected values below must follow the packaged file.
    const AppConfig config = read_app_config(document);
    EXPECT_EQ(config.identifier, "bet.velmora.orvane");
    EXPECT_EQ(config.product_name, "orvane");
    EXPECT_EQ(config.version.text(), "0.1.36");
    ASSERT_EQ(config.windows.size(), 1u);
    const WindowConfig& main = config.windows.front();
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "orvane");
    EXPECT_EQ(main.width, 800);
    EXPECT_EQ(main.height, 800);
    EXPECT_EQ(main.url, "index.html");
    EXPECT_FALSE(config.security.csp);
    const auto& updater = config.plugins.at("updater");
    EXPECT_EQ(updater.size(), 2u);
    // The endpoint is built from the update feed host, and the placeholders in double braces are
    // kept literally.
    EXPECT_EQ(updater.at("endpoints").at(0),
        "https://" + std::string(deployment::update_feed_host)
            + "/update/velmora/orvane/{{target}}-{{arch}}/{{current_version}}");
    EXPECT_EQ(read_package_info(document).description, "Orvane Tessaplay");
    EXPECT_EQ(read_package_info(document).project_name, "orvane");
}

} // namespace
} // namespace till::framework
