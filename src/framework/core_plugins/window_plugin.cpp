/*
 * Answers the page's window commands. handle() looks the command name up in a static table of
 * member pointers. It takes the target window from an optional "label" argument, or else from the
 * request's window_label, and calls the entry with the reply. The monitor commands read the app's
 * monitor list, while close and toggle_maximize act on one window. Every query<> entry refuses an
 * unknown label, then passes the window's state and its monitor's scale to a free function whose
 * JSON becomes the reply. Every command reads through app_, which stays empty until initialize(),
 * so initialize() must run before handle().
 */
#include <functional>

#include "framework/app/plugin.hpp"
#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"

namespace till::framework::core_plugins {

namespace {

// Position and size are sent as MonitorInfo holds them, nested as position{x,y} and
// size{width,height}, with the scale under scaleFactor.
nlohmann::json monitor_json(const MonitorInfo& m)
{
    return {{"name", m.name}, {"position", {{"x", m.x}, {"y", m.y}}},
        {"size", {{"width", m.width}, {"height", m.height}}}, {"scaleFactor", m.scale_factor}};
}

nlohmann::json optional_monitor(const std::optional<MonitorInfo>& m)
{
    // When there is no monitor, the answer is JSON null rather than an empty object.
    return m ? monitor_json(*m) : nlohmann::json(nullptr);
}

// A read-only query of a window, from its state and its monitor's scale.
using WindowQuery = nlohmann::json (*)(const WindowInfo& info, double scale);

// Truncates toward zero after scaling: 801 pixels at scale 1.5 give 1201.5, which is reported as
// 1201.
int physical(int pixels, double scale) { return static_cast<int>(pixels * scale); }

nlohmann::json size_of(const WindowInfo& info, double scale)
{
    return {{"width", physical(info.width, scale)}, {"height", physical(info.height, scale)}};
}

nlohmann::json position_of(const WindowInfo& info, double scale)
{
    return {{"x", physical(info.x, scale)}, {"y", physical(info.y, scale)}};
}

nlohmann::json scale_of(const WindowInfo&, double scale) { return scale; }
nlohmann::json title_of(const WindowInfo& info, double) { return info.title; }
nlohmann::json light_theme(const WindowInfo&, double) { return "light"; }
// One instantiation per bool member: state_of<&WindowInfo::focused> reads info.focused, so each
// is_* entry is its own function that fits WindowQuery.
template <bool WindowInfo::*state> nlohmann::json state_of(const WindowInfo& info, double) { return info.*state; }
// What no command may change after a window's creation.
template <bool answer> nlohmann::json fixed(const WindowInfo&, double) { return answer; }

// Windows: the monitors, the list of windows, closing one and the read-only
// queries. Commands that change a window after its creation are not offered.
class WindowPlugin final : public Plugin {
public:
    std::string_view name() const override { return "window"; }
    void initialize(AppHandle app) override { app_.emplace(std::move(app)); }

    void handle(PluginCall call) override
    {
        using Command = void (WindowPlugin::*)(Reply&, const std::string& label);
        // Built once, on the first call. inner_size and outer_size share one query, and so do the
        // two position commands, so each pair gives the same answer.
        static constexpr auto commands = command_table<Command>({
            {"get_all_windows", &WindowPlugin::get_all_windows},
            {"available_monitors", &WindowPlugin::available_monitors},
            {"primary_monitor", &WindowPlugin::primary_monitor},
            {"current_monitor", &WindowPlugin::current_monitor},
            {"close", &WindowPlugin::close},
            {"internal_toggle_maximize", &WindowPlugin::toggle_maximize},
            {"inner_size", &WindowPlugin::query<size_of>},
            {"outer_size", &WindowPlugin::query<size_of>},
            {"inner_position", &WindowPlugin::query<position_of>},
            {"outer_position", &WindowPlugin::query<position_of>},
            {"scale_factor", &WindowPlugin::query<scale_of>},
            {"title", &WindowPlugin::query<title_of>},
            {"is_fullscreen", &WindowPlugin::query<state_of<&WindowInfo::fullscreen>>},
            {"is_maximized", &WindowPlugin::query<state_of<&WindowInfo::maximized>>},
            {"is_minimized", &WindowPlugin::query<state_of<&WindowInfo::minimized>>},
            {"is_focused", &WindowPlugin::query<state_of<&WindowInfo::focused>>},
            {"is_visible", &WindowPlugin::query<state_of<&WindowInfo::visible>>},
            {"is_decorated", &WindowPlugin::query<fixed<true>>},
            {"is_resizable", &WindowPlugin::query<fixed<true>>},
            {"is_maximizable", &WindowPlugin::query<fixed<true>>},
            {"is_minimizable", &WindowPlugin::query<fixed<true>>},
            {"is_closable", &WindowPlugin::query<fixed<true>>},
            {"is_enabled", &WindowPlugin::query<fixed<true>>},
            {"is_always_on_top", &WindowPlugin::query<fixed<false>>},
            {"theme", &WindowPlugin::query<light_theme>},
        });
        auto& request = call.request;
        const auto* command = commands.find(call.command);
        // An unknown name is rejected before any argument is read.
        if (!command)
            return request.reply.reject(command_not_found(call.command));
        // An explicit "label" argument points the command at that window; without one, it acts on
        // request.window_label.
        const std::string label = ArgumentReader(request.args, command_argument_texts(call.command))
                                      .text("label", "a window label")
                                      .value.value_or(request.window_label);
        std::invoke(*command, this, request.reply, label);
    }

private:
    void get_all_windows(Reply& reply, const std::string&) { reply.resolve(app_->window_labels()); }

    void available_monitors(Reply& reply, const std::string&)
    {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& m : app_->monitors())
            list.push_back(monitor_json(m));
        reply.resolve(std::move(list));
    }

    void primary_monitor(Reply& reply, const std::string&)
    {
        const auto all = app_->monitors();
        // The first monitor the app lists is answered as the primary one; with no monitors, the
        // answer is null.
        reply.resolve(all.empty() ? nlohmann::json(nullptr) : monitor_json(all.front()));
    }

    void current_monitor(Reply& reply, const std::string& label)
    {
        reply.resolve(optional_monitor(app_->monitor_of(label)));
    }

    void close(Reply& reply, const std::string& label)
    {
        // The reply is resolved before close_window runs, whereas toggle_maximize acts first and
        // resolves afterwards.
        if (!window_is_open(reply, label))
            return;
        reply.resolve(nullptr);
        app_->close_window(label);
    }

    void toggle_maximize(Reply& reply, const std::string& label)
    {
        if (!window_is_open(reply, label))
            return;
        app_->toggle_maximize(label);
        reply.resolve(nullptr);
    }

    // answer is fixed at compile time, so each table entry is a member function of its own. The
    // label check comes first because the result of window_info is dereferenced here without a
    // check of its own.
    template <WindowQuery answer> void query(Reply& reply, const std::string& label)
    {
        if (!window_is_open(reply, label))
            return;
        // Without a known monitor the scale is 1.0, so sizes and positions are sent as the window
        // info holds them.
        const auto monitor = app_->monitor_of(label);
        reply.resolve(answer(*app_->window_info(label), monitor ? monitor->scale_factor : 1.0));
    }

    // Refuses the call when there is no window `label`.
    bool window_is_open(Reply& reply, const std::string& label)
    {
        if (app_->has_window(label))
            return true;
        reply.reject("window not found: " + label);
        return false;
    }

    // Empty until initialize(); every command reads through it.
    std::optional<AppHandle> app_;
};

} // namespace

// Each call makes a fresh plugin, which has no app until initialize() is called on it.
std::unique_ptr<Plugin> make_window_plugin() { return std::make_unique<WindowPlugin>(); }

} // namespace till::framework::core_plugins
