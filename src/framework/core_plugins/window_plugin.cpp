#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"

namespace till::framework::core_plugins {

namespace {

nlohmann::json monitor_json(const MonitorInfo& m)
{
    return {{"name", m.name}, {"position", {{"x", m.x}, {"y", m.y}}},
        {"size", {{"width", m.width}, {"height", m.height}}}, {"scaleFactor", m.scale_factor}};
}

nlohmann::json optional_monitor(const std::optional<MonitorInfo>& m)
{
    return m ? monitor_json(*m) : nlohmann::json(nullptr);
}

// Windows: the monitors, the list of windows, closing one and the read-only
// queries. Commands that change a window after its creation are not offered.
class WindowPlugin final : public Plugin {
public:
    std::string_view name() const override { return "window"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        auto& request = call.request;
        const std::string label = ArgumentReader(request.args, command_argument_texts(call.command))
                                      .text("label", "a window label")
                                      .value.value_or(request.window_label);
        const std::string& command = call.command;

        if (command == "get_all_windows")
            return request.reply.resolve(app_->window_labels());
        if (command == "available_monitors") {
            nlohmann::json list = nlohmann::json::array();
            for (const auto& m : app_->monitors())
                list.push_back(monitor_json(m));
            return request.reply.resolve(std::move(list));
        }
        if (command == "primary_monitor") {
            const auto all = app_->monitors();
            return request.reply.resolve(all.empty() ? nlohmann::json(nullptr) : monitor_json(all.front()));
        }
        if (command == "current_monitor")
            return request.reply.resolve(optional_monitor(app_->monitor_of(label)));

        if (!app_->has_window(label))
            return request.reply.reject("window not found: " + label);
        if (command == "close") {
            request.reply.resolve(nullptr);
            return app_->close_window(label);
        }
        if (command == "internal_toggle_maximize") {
            app_->toggle_maximize(label);
            return request.reply.resolve(nullptr);
        }
        if (auto answer = query(command, label))
            return request.reply.resolve(std::move(*answer));
        request.reply.reject("command " + command + " is not available in this framework");
    }

private:
    std::optional<nlohmann::json> query(const std::string& command, const std::string& label) const
    {
        const auto info = app_->window_info(label);
        const auto monitor = app_->monitor_of(label);
        const double scale = monitor ? monitor->scale_factor : 1.0;
        const auto physical = [scale](int v) { return static_cast<int>(v * scale); };
        if (command == "inner_size" || command == "outer_size")
            return nlohmann::json{{"width", physical(info->width)}, {"height", physical(info->height)}};
        if (command == "inner_position" || command == "outer_position")
            return nlohmann::json{{"x", physical(info->x)}, {"y", physical(info->y)}};
        if (command == "scale_factor")
            return scale;
        if (command == "title")
            return info->title;
        if (command == "is_fullscreen")
            return info->fullscreen;
        if (command == "is_maximized")
            return info->maximized;
        if (command == "is_minimized")
            return info->minimized;
        if (command == "is_focused")
            return info->focused;
        if (command == "is_visible")
            return info->visible;
        if (command == "is_decorated" || command == "is_resizable" || command == "is_maximizable"
            || command == "is_minimizable" || command == "is_closable" || command == "is_enabled")
            return true;
        if (command == "is_always_on_top")
            return false;
        if (command == "theme")
            return "light";
        return std::nullopt;
    }

    std::optional<AppHandle> app_;
};

} // namespace

std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }

} // namespace till::framework::core_plugins
