/*
 * Implements the "webview" commands: creating a window from page-supplied options, listing
 * windows, reporting a web view's size and position, and toggling its developer tools. handle
 * rejects unknown commands, then takes the target label from an optional "label" argument, falling
 * back to the calling window's label, and passes it to every member. read_window_options turns the
 * options object into a WindowConfig or a refusal text, and the query commands go through
 * webview_info, which rejects the call itself when no such window exists.
 */
#include <cctype>
#include <functional>
#include <stdexcept>
#include <variant>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"
#include "framework/config/app_origin.hpp"

namespace till::framework::core_plugins {

namespace {

bool valid_label(std::string_view label)
{
    // Labels must be non-empty and use only letters, digits and '-', '/', ':', '_'; isalnum gets
    // an unsigned char because passing a negative char value is undefined.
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
    // The product name is the title unless "title" overrides it further down.
    config.title = context.config.product_name;
    config.url = arguments.text("url", "an address of the application").value.value_or("index.html");
    // A URL without "://" is taken as a page of the application, defaulting to "index.html"; one
    // with a scheme must pass is_local_page or the call is refused.
    if (config.url.find("://") != std::string::npos && !is_local_page(config.url))
        return arguments.refusal("url", "an address of the application");
    config.title = arguments.text("title", "a title").value.value_or(config.title);
    for (const auto& [key, target] : {std::pair{"width", &config.width}, std::pair{"height", &config.height}}) {
        if (auto value = options.find(key); value != options.end() && !value->is_null()) {
            // Sizes must be numbers from 1 to 65535 and are truncated, so 800.7 becomes 800; a
            // null or missing key keeps WindowConfig's default.
            if (!value->is_number() || value->get<double>() < 1 || value->get<double>() > 65535)
                return arguments.refusal(key, "a size in pixels");
            *target = static_cast<int>(value->get<double>());
        }
    }
    for (const auto& [key, target] : {std::pair{"x", &config.x}, std::pair{"y", &config.y}}) {
        if (auto value = options.find(key); value != options.end() && !value->is_null()) {
            // Positions accept any number, negative included, and are truncated toward zero: -10.5
            // becomes -10.
            if (!value->is_number())
                return arguments.refusal(key, "a position in pixels");
            *target = static_cast<int>(value->get<double>());
        }
    }
    // Only the reader's value is used and its error dropped, so when it yields none the default
    // applies (focus true, full screen false) and these keys never refuse the call.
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
        using Command = void (WebviewPlugin::*)(CommandRequest&, const ArgumentReader&, const std::string& label);
        static constexpr auto commands = command_table<Command>({
            {"create_webview_window", &WebviewPlugin::create_webview_window},
            {"get_all_webviews", &WebviewPlugin::get_all_webviews},
            {"webview_size", &WebviewPlugin::webview_size},
            {"webview_position", &WebviewPlugin::webview_position},
            {"internal_toggle_devtools", &WebviewPlugin::toggle_devtools},
        });
        auto& request = call.request;
        const auto* command = commands.find(call.command);
        if (!command)
            return request.reply.reject(command_not_found(call.command));
        const ArgumentReader arguments(request.args, command_argument_texts(call.command));
        // Commands act on the web view named by "label", or on the calling window when none is
        // given; create_webview_window ignores this and reads its label from options.
        const std::string label = arguments.text("label", "a window label").value.value_or(request.window_label);
        std::invoke(*command, this, request, arguments, label);
    }

private:
    void create_webview_window(CommandRequest& request, const ArgumentReader& arguments, const std::string&)
    {
        const auto options = request.args.find("options");
        if (options == request.args.end() || !options->is_object())
            return request.reply.reject(arguments.refusal("options", "an object"));
        auto config = read_window_options(*options, app_->context());
        if (auto* error = std::get_if<std::string>(&config))
            return request.reply.reject(*error);
        // An exception from create_window becomes a rejection with its message, so a failed
        // creation still answers the page.
        try {
            app_->create_window(std::get<WindowConfig>(config));
        } catch (const std::exception& error) {
            return request.reply.reject(error.what());
        }
        request.reply.resolve(nullptr);
    }

    void get_all_webviews(CommandRequest& request, const ArgumentReader&, const std::string&)
    {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& window : app_->window_labels())
            list.push_back({{"label", window}, {"windowLabel", window}});
        request.reply.resolve(std::move(list));
    }

    void webview_size(CommandRequest& request, const ArgumentReader&, const std::string& label)
    {
        // webview_info has already rejected the call for an unknown window, so only a found window
        // is resolved.
        if (const auto info = webview_info(request.reply, label))
            request.reply.resolve({{"width", info->width}, {"height", info->height}});
    }

    void webview_position(CommandRequest& request, const ArgumentReader&, const std::string& label)
    {
        if (webview_info(request.reply, label))
            request.reply.resolve({{"x", 0}, {"y", 0}}); // the one web view fills its window
    }

    void toggle_devtools(CommandRequest& request, const ArgumentReader&, const std::string& label)
    {
        if (!webview_info(request.reply, label))
            return;
        app_->toggle_devtools(label);
        request.reply.resolve(nullptr);
    }

    // The state of the web view `label`; the call is refused when there is none.
    std::optional<WindowInfo> webview_info(Reply& reply, const std::string& label) const
    {
        // The reply is rejected here while the empty result still goes back, so callers must not
        // answer again when it is empty.
        auto info = app_->window_info(label);
        if (!info)
            reply.reject("webview not found: " + label);
        return info;
    }

    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_webview_plugin() { return std::make_unique<WebviewPlugin>(); }

} // namespace till::framework::core_plugins
