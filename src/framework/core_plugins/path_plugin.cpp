#include <filesystem>

#include <glib.h>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"

namespace till::framework::core_plugins {

namespace {

namespace fs = std::filesystem;

// The folders page script may ask for by name, the application's own under its
// identifier.
std::optional<fs::path> base_directory(std::string_view name, const std::string& identifier)
{
    const fs::path data = g_get_user_data_dir(), cache = g_get_user_cache_dir(), config = g_get_user_config_dir();
    const auto special = [](GUserDirectory which) -> std::optional<fs::path> {
        const char* dir = g_get_user_special_dir(which);
        return dir ? std::optional<fs::path>(dir) : std::nullopt;
    };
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
    return std::nullopt;
}

// Pure path arithmetic: nothing here touches the file system.
class PathPlugin final : public Plugin {
public:
    std::string_view name() const override { return "path"; }
    void initialize(AppHandle app) override { identifier_ = app.context().config.identifier; }

    void handle(PluginCall call) override
    {
        auto& request = call.request;
        const auto& args = request.args;
        const auto& command = call.command;
        const ArgumentReader arguments(args, command_argument_texts(command));
        if (command == "resolve_directory") {
            const auto directory = arguments.text("directory", "the name of a known folder");
            const auto base = directory ? base_directory(*directory, identifier_) : std::nullopt;
            if (!base)
                return request.reply.reject(arguments.refusal("directory", "the name of a known folder"));
            const auto rest = arguments.text("path", "a path");
            return request.reply.resolve((rest ? (*base / *rest) : *base).lexically_normal().string());
        }
        if (command == "resolve" || command == "join") {
            const auto paths = args.find("paths");
            if (paths == args.end() || !paths->is_array())
                return request.reply.reject(arguments.refusal("paths", "a list of paths"));
            fs::path joined = command == "resolve" ? fs::current_path() : fs::path();
            for (const auto& part : *paths) {
                if (!part.is_string())
                    return request.reply.reject(arguments.refusal("paths", "a list of paths"));
                joined /= part.get<std::string>();
            }
            return request.reply.resolve(joined.lexically_normal().string());
        }
        const auto path = arguments.text("path", "a path");
        if (!path)
            return request.reply.reject(path.error);
        const fs::path p(*path);
        if (command == "normalize")
            return request.reply.resolve(p.lexically_normal().string());
        if (command == "dirname")
            return request.reply.resolve(p.parent_path().string());
        if (command == "extname") {
            const auto extension = p.extension().string();
            return request.reply.resolve(extension.empty() ? extension : extension.substr(1));
        }
        if (command == "basename") {
            std::string base = p.filename().string();
            if (const auto ext = arguments.text("ext", "an extension"); ext && base.ends_with(*ext))
                base.resize(base.size() - ext->size());
            return request.reply.resolve(base);
        }
        if (command == "is_absolute")
            return request.reply.resolve(p.is_absolute());
        request.reply.reject("command " + command + " not found");
    }

private:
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
