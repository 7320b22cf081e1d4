#include "framework/app/app_state.hpp"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "framework/config/app_origin.hpp"
#include "framework/runtime/fatal_error.hpp"

namespace till::framework {

WindowRecord* AppState::find_window(std::string_view label)
{
    const auto it = windows.find(label);
    return it == windows.end() ? nullptr : &it->second;
}

Plugin* AppState::find_plugin(std::string_view name)
{
    for (auto& plugin : plugins)
        if (plugin->name() == name)
            return plugin.get();
    return nullptr;
}

void AppState::start()
{
    const auto fail = [this](const std::string& message) {
        report_fatal_error(message);
        end_process(fatal_exit_code);
    };
    try {
        for (const auto& config : context.config.windows)
            if (config.create)
                create_window(config);
    } catch (const std::exception& error) {
        fail(std::string("setting up the application failed: ") + error.what());
    }
    if (setup) {
        try {
            setup(AppHandle(shared_from_this()));
        } catch (const std::exception& error) {
            fail(error.what());
        }
    }
}

void AppState::end_process(int code)
{
    // Windows first, so that page teardown still finds the plugins it talks to.
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows)
        labels.push_back(label);
    for (const auto& label : labels)
        if (find_window(label))
            backend->destroy_window(label);
    plugins.clear();
    std::fflush(stdout);
    std::fflush(stderr);
    // Threads of the web engine and the task pools may still run: end without
    // running static destructors under their feet.
    std::_Exit(code);
}

void AppState::create_window(const WindowConfig& config)
{
    if (config.label.empty())
        throw std::runtime_error("a window needs a label");
    if (find_window(config.label))
        throw std::runtime_error("a window with the label `" + config.label + "` already exists");
    windows.emplace(config.label, WindowRecord{});
    try {
        backend->create_window(config);
    } catch (...) {
        windows.erase(config.label);
        throw;
    }
}

void AppState::emit(const std::string& event, const nlohmann::json& payload, const std::optional<std::string>& target)
{
    const nlohmann::json message{{"event", event}, {"payload", payload}};
    for (const auto& [id, listener] : listeners) {
        if (listener.event != event)
            continue;
        if (target && listener.target && *listener.target != *target)
            continue;
        // Events are DOM events that any script of the document could hear, so they go
        // only into the application's own pages.
        if (const auto* window = find_window(listener.owner); window && window->app_page) {
            nlohmann::json delivered = message;
            delivered["id"] = id;
            backend->deliver_to_page(listener.owner, listener.callback, delivered);
        }
    }
}

void AppState::window_event(std::string_view label, WindowEventKind kind)
{
    const auto* window = find_window(label);
    if (!window)
        return;
    const WindowEvent event{kind};
    // A handler may add handlers: deliver to those there when the event came.
    const auto handlers = window->handlers;
    for (const auto& handler : handlers)
        handler(event);
}

namespace {

// What the window's last document listened for or left unfinished goes with it.
void forget_page(AppState& app, std::string_view owner)
{
    std::erase_if(app.listeners, [&](const auto& listener) { return listener.second.owner == owner; });
    for (auto& plugin : app.plugins)
        plugin->page_gone(owner);
}

} // namespace

void AppState::page_committed(std::string_view label, std::string_view address)
{
    auto* window = find_window(label);
    if (!window)
        return;
    ++window->page;
    window->app_page = is_local_page(address);
    forget_page(*this, label);
    if (window->app_page)
        window_event(label, WindowEventKind::app_page_shown);
}

void AppState::window_destroyed(const std::string& label)
{
    if (find_window(label)) {
        window_event(label, WindowEventKind::destroyed);
        windows.erase(label);
    }
    forget_page(*this, label);
    emit(window_destroyed_event, nlohmann::json(label), label);
}

} // namespace till::framework
