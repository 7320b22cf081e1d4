#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace till::framework {

// An allow and a deny list of entries such as {"url": "http://localhost:*"}.
struct UrlScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

struct CommandGrant {
    std::string command;                      // "plugin:store|get"
    bool local = true;                        // only pages served from the asset table
    std::vector<std::string> window_patterns; // globs over window labels
    std::optional<int> scope;                 // key into PermissionTable::scopes
};

// One permission of a namespace's manifest and the commands it allows or denies.
struct PermissionEntry {
    std::string identifier;
    std::string description;
    std::vector<std::string> allow;
    std::vector<std::string> deny;
    std::vector<std::string> includes;    // other permissions of the namespace (sets)
    std::optional<UrlScope> global_scope; // applies to every command of the plugin once granted
};

struct PermissionManifest {
    std::string name_space; // "core:window", "store", ...
    std::vector<PermissionEntry> permissions;
};

struct PermissionTable {
    std::multimap<std::string, CommandGrant> allowed; // by command identifier
    std::multimap<std::string, CommandGrant> denied;
    std::map<int, UrlScope> scopes;
    std::map<std::string, UrlScope> global_scopes; // by plugin name
    std::vector<PermissionManifest> manifests;
};

// Who is calling: the window's label and whether its page came from our own assets.
struct Caller {
    std::string_view window_label;
    bool local_page = false;
};

struct CallAllowed {
    const CommandGrant* grant;
    const UrlScope* scope; // the grant's scope, else the plugin's global scope, else none
};

// Checks a call of a framework or plugin command; the error is the refusal text.
std::variant<CallAllowed, std::string> check_call(
    const PermissionTable& table, std::string_view command, const Caller& caller);

std::string refusal_text(std::string_view command);

// Shell-style glob: '*' any run, '?' one character, everything else literal.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace till::framework
