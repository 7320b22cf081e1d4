/*
 * Answers the "path" commands: resolving a named folder, joining paths, and one-path queries such
 * as basename and extname. Folder names map to GLib's user data, cache, config, home and special
 * folders, the application's own under its identifier, which initialize copies so later calls need
 * no handle. handle dispatches through a static table; the one-path queries share the answer
 * template, which reads "path" and passes it with the reader to a PathQuery function.
 */
#include <filesystem>
#include <functional>

#include <glib.h>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"

namespace till::framework::core_plugins {

namespace {

namespace fs = std::filesystem;

// The folders page script may ask for by name, the application's own under its
// identifier.
std::optional<fs::path> base_directory(std::string_view name, const std::string& identifier)
{
    const fs::path data = g_get_user_data_dir(), cache = g_get_user_cache_dir(), config = g_get_user_config_dir();
    // g_get_user_special_dir can return null when no such folder is set, which special maps to
    // nullopt and so to a refused call.
    const auto special = [](GUserDirectory which) -> std::optional<fs::path> {
        const char* dir = g_get_user_special_dir(which);
        return dir ? std::optional<fs::path>(dir) : std::nullopt;
    };
    // AppData and AppLocalData give the same folder and AppLog sits inside it: with identifier
    // "com.x" and data folder "/home/u/.local/share", AppLog is "/home/u/.local/share/com.x/logs".
    if (name == "AppData" || name == "AppLocalData")
        return data / identifier;
    if (name == "AppCache")
        return cache / identifier;
    if (name == "AppConfig")
        return config / identifier;
    if (name == "AppLog")
        return data / identifier / "logs";
    if (name == "Data" || name == "LocalData")
        return data;
    if (name == "Cache")
        return cache;
    if (name == "Config")
        return config;
    if (name == "Home")
        return fs::path(g_get_home_dir());
    if (name == "Temp")
        return fs::temp_directory_path();
    if (name == "Document")
        return special(G_USER_DIRECTORY_DOCUMENTS);
    if (name == "Download")
        return special(G_USER_DIRECTORY_DOWNLOAD);
    if (name == "Desktop")
        return special(G_USER_DIRECTORY_DESKTOP);
    if (name == "Picture")
        return special(G_USER_DIRECTORY_PICTURES);
    // Names are matched exactly, so any other name, including "home" in lower case, is unknown.
    return std::nullopt;
}

// The answer of a command on one path; `arguments` holds the others.
using PathQuery = nlohmann::json (*)(const fs::path& path, const ArgumentReader& arguments);

nlohmann::json normalized(const fs::path& path, const ArgumentReader&) { return path.lexically_normal().string(); }
nlohmann::json directory_name(const fs::path& path, const ArgumentReader&) { return path.parent_path().string(); }
nlohmann::json absolute(const fs::path& path, const ArgumentReader&) { return path.is_absolute(); }

nlohmann::json extension_name(const fs::path& path, const ArgumentReader&)
{
    const auto extension = path.extension().string();
    // extension() keeps the leading dot, so "a/b.tar.gz" gives ".gz" and the answer is "gz"; a
    // name without an extension gives an empty string.
    return extension.empty() ? extension : extension.substr(1);
}

nlohmann::json base_name(const fs::path& path, const ArgumentReader& arguments)
{
    std::string base = path.filename().string();
    // The suffix is cut only when the name ends with it: "notes.txt" with ext ".txt" gives
    // "notes", and with ext "md" stays "notes.txt".
    if (const auto ext = arguments.text("ext", "an extension"); ext && base.ends_with(*ext))
        base.resize(base.size() - ext->size());
    return base;
}

// Pure path arithmetic: nothing here touches the file system.
class PathPlugin final : public Plugin {
public:
    std::string_view name() const override { return "path"; }
    void initialize(AppHandle app) override { identifier_ = app.context().config.identifier; }

    void handle(PluginCall call) override
    {
        using Command = void (PathPlugin::*)(CommandRequest&, const ArgumentReader&);
        static constexpr auto commands = command_table<Command>({
            {"resolve_directory", &PathPlugin::resolve_directory},
            {"resolve", &PathPlugin::resolve},
            {"join", &PathPlugin::join},
            {"normalize", &PathPlugin::answer<normalized>},
            {"dirname", &PathPlugin::answer<directory_name>},
            {"extname", &PathPlugin::answer<extension_name>},
            {"basename", &PathPlugin::answer<base_name>},
            {"is_absolute", &PathPlugin::answer<absolute>},
        });
        if (const auto* command = commands.find(call.command))
            std::invoke(
                *command, this, call.request, ArgumentReader(call.request.args, command_argument_texts(call.command)));
        else
            call.request.reply.reject(command_not_found(call.command));
    }

private:
    void resolve_directory(CommandRequest& request, const ArgumentReader& arguments)
    {
        const auto directory = arguments.text("directory", "the name of a known folder");
        // An unknown folder name and a missing argument get the same refusal.
        const auto base = directory ? base_directory(*directory, identifier_) : std::nullopt;
        if (!base)
            return request.reply.reject(arguments.refusal("directory", "the name of a known folder"));
        const auto rest = arguments.text("path", "a path");
        // The optional "path" is appended and the result normalized: folder Home "/home/u" with
        // path "a/../b" resolves to "/home/u/b"; an absolute "path" replaces the base, as
        // operator/ does.
        request.reply.resolve((rest ? (*base / *rest) : *base).lexically_normal().string());
    }

    void resolve(CommandRequest& request, const ArgumentReader& arguments) { join_paths(request, arguments, true); }
    void join(CommandRequest& request, const ArgumentReader& arguments) { join_paths(request, arguments, false); }

    static void join_paths(CommandRequest& request, const ArgumentReader& arguments, bool from_current_folder)
    {
        const auto paths = request.args.find("paths");
        if (paths == request.args.end() || !paths->is_array())
            return request.reply.reject(arguments.refusal("paths", "a list of paths"));
        // resolve starts from the process's working folder, so relative parts end up absolute,
        // while join starts empty; with paths ["a", "/b", "c"] both give "/b/c", since an absolute
        // part replaces what came before.
        fs::path joined = from_current_folder ? fs::current_path() : fs::path();
        for (const auto& part : *paths) {
            if (!part.is_string())
                return request.reply.reject(arguments.refusal("paths", "a list of paths"));
            joined /= part.get<std::string>();
        }
        request.reply.resolve(joined.lexically_normal().string());
    }

    // The query function is a template argument, so each table row is its own member pointer and
    // no function pointer is stored.
    template <PathQuery query> void answer(CommandRequest& request, const ArgumentReader& arguments)
    {
        const auto path = arguments.text("path", "a path");
        if (!path)
            return request.reply.reject(path.error);
        request.reply.resolve(query(fs::path(*path), arguments));
    }

    // Copied from the configuration in initialize; empty if handle runs first.
    std::string identifier_;
};

// Namespaces the permission table grants but the till has no use for on this
// platform: every call is answered, with an error that says so.
class UnsupportedPlugin final : public Plugin {
public:
    explicit UnsupportedPlugin(std::string name) : name_(std::move(name)) { }
    std::string_view name() const override { return name_; }
    void handle(PluginCall call) override
    {
        // For name "tray" and command "set_icon" the message reads "the host does not support tray
        // commands (plugin:tray|set_icon)".
        call.request.reply.reject(
            "the host does not support " + name_ + " commands (plugin:" + name_ + "|" + call.command + ")");
    }

private:
    std::string name_;
};

} // namespace

std::unique_ptr<Plugin> make_path_plugin() { return std::make_unique<PathPlugin>(); }
std::unique_ptr<Plugin> make_unsupported_plugin(std::string name)
{
    return std::make_unique<UnsupportedPlugin>(std::move(name));
}

} // namespace till::framework::core_plugins
