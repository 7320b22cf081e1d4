/*
 * Decides whether a caller may run a plugin command under a PermissionTable. Any denial matching
 * the caller refuses before grants are checked; the first matching allowed grant permits the call,
 * with its own scope or else its plugin's global scope. A caller matches when its window label
 * fits one of the grant's glob patterns and, for a local-only grant, it comes from the
 * application's pages.
 */
#include "framework/config/permissions.hpp"

namespace till::framework {

bool glob_match(std::string_view pattern, std::string_view text)
{
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string refusal_text(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

namespace {

bool grant_matches(const CommandGrant& grant, const Caller& caller)
{
    if (grant.local && !caller.local_page)
        return false;
    // An empty pattern list matches no window.
    for (const auto& pattern : grant.window_patterns)
        if (glob_match(pattern, caller.window_label))
            return true;
    return false;
}

std::string_view plugin_of(std::string_view command)
{
    command.remove_prefix(std::string_view("plugin:").size());
    return command.substr(0, command.find('|'));
}

} // namespace

std::variant<CallAllowed, std::string> check_call(
    const PermissionTable& table, std::string_view command, const Caller& caller)
{
    if (!command.starts_with("plugin:"))
        return refusal_text(command);
    const std::string key(command);
    for (auto [it, end] = table.denied.equal_range(key); it != end; ++it)
        if (grant_matches(it->second, caller))
            return refusal_text(command);

    for (auto [it, end] = table.allowed.equal_range(key); it != end; ++it) {
        const CommandGrant& grant = it->second;
        if (!grant_matches(grant, caller))
            continue;
        const UrlScope* scope = nullptr;
        // A scoped grant whose id is missing from scopes gets no scope at all, not the plugin's
        // global one.
        if (grant.scope) {
            if (auto found = table.scopes.find(*grant.scope); found != table.scopes.end())
                scope = &found->second;
        } else if (auto global = table.global_scopes.find(std::string(plugin_of(command)));
                   global != table.global_scopes.end()) {
            scope = &global->second;
        }
        return CallAllowed{&grant, scope};
    }
    return refusal_text(command);
}

} // namespace till::framework
