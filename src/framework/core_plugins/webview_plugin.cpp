#include <cctype>
#include <stdexcept>
#include <variant>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"
#include "framework/config/app_origin.hpp"

namespace till::framework::core_plugins {

namespace {

bool valid_label(std::string_view label)
{
    if (label.empty())
        return false;
    for (const char c : label)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' || c == '_'))
            return false;
    return true;
}

// Every option of a new window is given with its creation: position, size, focus,
// full screen and parent. Page script cannot change them afterwards.
std::variant<WindowConfig, std::string> read_window_options(const nlohmann::json& options, const AppContext& context)
{
    const ArgumentReader arguments(options, command_argument_texts("create_webview_window"));
    const auto label = arguments.text("label", "a label of ASCII letters, digits, '-', '/', ':' and '_'");
    if (!label || !valid_label(*label))
        return arguments.refusal("label", "a label of ASCII letters, digits, '-', '/', ':' and '_'");
    WindowConfig config;
    config.label = *label;
    config.physical_pixels = true;
    config.title = context.config.product_name;
    config.url = arguments.text("url", "an address of the application").value.value_or("index.html");
    if (config.url.find("://") != std::string::npos && !is_local_page(config.url))
        return arguments.refusal("url", "an address of the application");
    config.title = arguments.text("title", "a title").value.value_or(config.title);
    for (const auto& [key, target] : {std::pair{"width", &config.width}, std::pair{"height", &config.height}}) {
        if (auto value = options.find(key); value != options.end() && !value->is_null()) {
            if (!value->is_number() || value->get<double>() < 1 || value->get<double>() > 65535)
                return arguments.refusal(key, "a size in pixels");
            *target = static_cast<int>(value->get<double>());
        }
    }
    for (const auto& [key, target] : {std::pair{"x", &config.x}, std::pair{"y", &config.y}}) {
        if (auto value = options.find(key); value != options.end() && !value->is_null()) {
            if (!value->is_number())
                return arguments.refusal(key, "a position in pixels");
            *target = static_cast<int>(value->get<double>());
        }
    }
    config.focus = arguments.boolean("focus", "true or false").value.value_or(true);
    config.fullscreen = arguments.boolean("fullscreen", "true or false").value.value_or(false);
    config.parent = arguments.text("parent", "a window label").value;
    return config;
}

class WebviewPlugin final : public Plugin {
public:
    std::string_view name() const override { return "webview"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        auto& request = call.request;
        const ArgumentReader arguments(request.args, command_argument_texts(call.command));
        const std::string label = arguments.text("label", "a window label").value.value_or(request.window_label);
        if (call.command == "create_webview_window") {
            const auto options = request.args.find("options");
            if (options == request.args.end() || !options->is_object())
                return request.reply.reject(arguments.refusal("options", "an object"));
            auto config = read_window_options(*options, app_->context());
            if (auto* error = std::get_if<std::string>(&config))
                return request.reply.reject(*error);
            try {
                app_->create_window(std::get<WindowConfig>(config));
            } catch (const std::exception& error) {
                return request.reply.reject(error.what());
            }
            return request.reply.resolve(nullptr);
        }
        if (call.command == "get_all_webviews") {
            nlohmann::json list = nlohmann::json::array();
            for (const auto& window : app_->window_labels())
                list.push_back({{"label", window}, {"windowLabel", window}});
            return request.reply.resolve(std::move(list));
        }
        const auto info = app_->window_info(label);
        if (!info)
            return request.reply.reject("webview not found: " + label);
        if (call.command == "webview_size")
            return request.reply.resolve({{"width", info->width}, {"height", info->height}});
        if (call.command == "webview_position")
            return request.reply.resolve({{"x", 0}, {"y", 0}}); // the one web view fills its window
        if (call.command == "internal_toggle_devtools") {
            app_->toggle_devtools(label);
            return request.reply.resolve(nullptr);
        }
        request.reply.reject("command " + call.command + " is not available in this framework");
    }

private:
    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_webview_plugin() { return std::make_unique<WebviewPlugin>(); }

} // namespace till::framework::core_plugins
