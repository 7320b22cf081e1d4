/*
 * Reads the packaged JSON documents into configuration structs and expands capabilities into a
 * PermissionTable. Required keys go through at(), which throws when one is missing, while the
 * helpers below let an absent or null key fall back. resolve_permissions follows every permission
 * reference through Resolver::expand, which walks includes across manifests, and turns each
 * resulting (namespace, command) pair into a grant keyed "plugin:<name>|<command>".
 */
#include "framework/config/packaged_config.hpp"

#include <set>
#include <stdexcept>

namespace till::framework {

namespace {

using nlohmann::json;

// An absent or null key gives `fallback`; any other value that is not a string makes get throw
// nlohmann's type_error.
std::string text_or(const json& object, const char* key, std::string fallback = {})
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? fallback : it->get<std::string>();
}

// The member, or an empty value when it is absent or null.
const json& member(const json& object, const char* key)
{
    // Looping over this null value, or over its items(), yields nothing, so a missing list needs
    // no check.
    static const json none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// Keeps absent and null apart from an empty string, which stays a present value.
std::optional<std::string> optional_text(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<std::string>();
}

// x, y, parent and physical_pixels are not read, so packaged windows stay system-placed and in
// logical pixels. value() converts a present member even when it is null, and so throws where
// text_or would fall back.
WindowConfig read_window(const json& w)
{
    WindowConfig window;
    window.label = w.at("label").get<std::string>();
    window.url = text_or(w, "url", window.url);
    window.title = text_or(w, "title");
    window.width = w.value("width", window.width);
    window.height = w.value("height", window.height);
    window.create = w.value("create", window.create);
    window.resizable = w.value("resizable", window.resizable);
    window.fullscreen = w.value("fullscreen", window.fullscreen);
    window.focus = w.value("focus", window.focus);
    window.visible = w.value("visible", window.visible);
    window.decorations = w.value("decorations", window.decorations);
    return window;
}

UrlScope read_scope(const json& object)
{
    UrlScope scope;
    for (const auto& entry : member(object, "allow"))
        scope.allow.push_back(entry);
    for (const auto& entry : member(object, "deny"))
        scope.deny.push_back(entry);
    return scope;
}

} // namespace

AppConfig read_app_config(const json& document)
{
    AppConfig config;
    config.identifier = document.at("identifier").get<std::string>();
    config.product_name = document.at("productName").get<std::string>();
    config.version = SemanticVersion::parse(document.at("version").get<std::string>());

    const json& build = document.at("build");
    config.build.frontend_dist = text_or(build, "frontendDist");
    config.build.dev_url = text_or(build, "devUrl");
    if (!config.build.dev_url.empty() && !config.build.dev_url.starts_with("http://")
        && !config.build.dev_url.starts_with("https://"))
        throw std::runtime_error("the development address is not a URL: " + config.build.dev_url);
    config.build.icons = build.value("icons", std::vector<std::string>{});

    const json& app = document.at("app");
    for (const auto& w : member(app, "windows"))
        config.windows.push_back(read_window(w));
    const json& security = app.at("security");
    config.security.csp = optional_text(security, "csp");
    config.security.dev_csp = optional_text(security, "devCsp");
    config.security.freeze_prototype = security.value("freezePrototype", false);

    // Each plugin's settings are copied whole, whatever their shape.
    for (const auto& [name, settings] : member(document, "plugins").items())
        config.plugins.emplace(name, settings);
    return config;
}

PackageInfo read_package_info(const json& document)
{
    const json& package = document.at("package");
    return PackageInfo{.name = package.at("name").get<std::string>(),
        .version = SemanticVersion::parse(package.at("version").get<std::string>()),
        .authors = text_or(package, "authors"),
        .description = text_or(package, "description"),
        .project_name = text_or(package, "crateName")};
}

PermissionManifest read_permission_manifest(const json& document)
{
    PermissionManifest manifest;
    manifest.name_space = document.at("namespace").get<std::string>();
    for (const auto& p : document.at("permissions")) {
        PermissionEntry entry;
        entry.identifier = p.at("identifier").get<std::string>();
        entry.description = text_or(p, "description");
        // Without a commands object the entry grants and denies nothing directly, though its
        // included permissions still may.
        if (const auto commands = p.find("commands"); commands != p.end()) {
            entry.allow = commands->value("allow", std::vector<std::string>{});
            entry.deny = commands->value("deny", std::vector<std::string>{});
        }
        entry.includes = p.value("permissions", std::vector<std::string>{});
        if (const auto scope = p.find("global_scope"); scope != p.end())
            entry.global_scope = read_scope(*scope);
        manifest.permissions.push_back(std::move(entry));
    }
    return manifest;
}

namespace {

// Holds only a reference to the manifests, so they must outlive it; resolve_permissions keeps them
// in its parameter until all lookups are done.
struct Resolver {
    const std::vector<PermissionManifest>& manifests;

    const PermissionManifest& manifest(const std::string& name_space) const
    {
        for (const auto& m : manifests)
            if (m.name_space == name_space)
                return m;
        throw std::runtime_error("unknown permission namespace: " + name_space);
    }

    // "core:window:allow-close" -> ("core:window", "allow-close"); a reference inside a
    // manifest may name a permission of the same namespace without its prefix.
    static std::pair<std::string, std::string> split(const std::string& reference, const std::string& within)
    {
        const auto colon = reference.rfind(':');
        if (colon == std::string::npos)
            return {within, reference};
        return {reference.substr(0, colon), reference.substr(colon + 1)};
    }

    // Collects the allowed and denied commands of one permission, per namespace.
    void expand(const std::string& reference, const std::string& within, std::set<std::string>& seen,
        std::vector<std::pair<std::string, std::string>>& allowed,
        std::vector<std::pair<std::string, std::string>>& denied) const
    {
        auto [name_space, name] = split(reference, within);
        // The key is recorded before the lookup, so a permission reached twice, or an include
        // cycle such as A including B including A, is expanded once; this set also feeds
        // `granted`.
        if (!seen.insert(name_space + ":" + name).second)
            return;
        const PermissionManifest& m = manifest(name_space);
        // The first entry with this identifier is used and later ones are ignored; its includes
        // default to this namespace and are expanded depth first.
        for (const auto& entry : m.permissions) {
            if (entry.identifier != name)
                continue;
            for (const auto& command : entry.allow)
                allowed.emplace_back(name_space, command);
            for (const auto& command : entry.deny)
                denied.emplace_back(name_space, command);
            for (const auto& include : entry.includes)
                expand(include, name_space, seen, allowed, denied);
            return;
        }
        throw std::runtime_error("unknown permission: " + name_space + ":" + name);
    }
};

std::string plugin_name(const std::string& name_space)
{
    // Example: "core:window" becomes "window", 5 being the length of "core:"; "core" alone and
    // every other namespace are kept as they are.
    return name_space.starts_with("core:") ? name_space.substr(5) : name_space;
}

} // namespace

PermissionTable resolve_permissions(const json& capabilities, std::vector<PermissionManifest> manifests)
{
    PermissionTable table;
    Resolver resolver{manifests};
    int next_scope = 1;
    std::set<std::string> granted; // every permission reached, "namespace:name"

    for (const auto& capability : capabilities) {
        const auto windows = capability.at("windows").get<std::vector<std::string>>();
        const bool local = capability.value("local", true);
        for (const auto& reference : capability.at("permissions")) {
            const std::string identifier
                = reference.is_string() ? reference.get<std::string>() : reference.at("identifier").get<std::string>();
            std::set<std::string> seen;
            std::vector<std::pair<std::string, std::string>> allowed, denied;
            resolver.expand(identifier, "", seen, allowed, denied);
            granted.insert(seen.begin(), seen.end());
            // Only a reference given as an object carrying allow or deny entries scopes its
            // grants; a plain string, or an object with just an identifier, does not.
            const bool scoped = reference.is_object() && (reference.contains("allow") || reference.contains("deny"));

            for (const auto& [name_space, command] : allowed) {
                // Example: namespace "core:window" with command "close" gives the key
                // "plugin:window|close", the form check_call looks up.
                CommandGrant grant{.command = "plugin:" + plugin_name(name_space) + "|" + command,
                    .local = local,
                    .window_patterns = windows,
                    .scope = {}};
                // Each allowed command of a scoped reference gets its own id and its own copy of
                // the same scope: if the first such reference grants three commands, they take ids
                // 1, 2 and 3.
                if (scoped) {
                    grant.scope = next_scope;
                    table.scopes.emplace(next_scope++, read_scope(reference));
                }
                table.allowed.emplace(grant.command, std::move(grant));
            }
            for (const auto& [name_space, command] : denied) {
                CommandGrant grant{.command = "plugin:" + plugin_name(name_space) + "|" + command,
                    .local = local,
                    .window_patterns = windows,
                    .scope = {}};
                table.denied.emplace(grant.command, std::move(grant));
            }
        }
    }
    // A manifest entry's global scope applies only if some capability reached it, directly or by
    // include; it is stored under the plugin name, and a later reached entry of the same plugin
    // replaces an earlier one.
    for (const auto& manifest : manifests)
        for (const auto& entry : manifest.permissions)
            if (entry.global_scope && granted.contains(manifest.name_space + ":" + entry.identifier))
                table.global_scopes[plugin_name(manifest.name_space)] = *entry.global_scope;
    // Moved only now: `resolver` refers to `manifests`, and the loop above still reads them.
    table.manifests = std::move(manifests);
    return table;
}

} // namespace till::framework
