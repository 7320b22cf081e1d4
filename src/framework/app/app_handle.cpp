/*
 * Forwards each request on the running application to the state all handles share and to its
 * platform backend. Most functions end the process unless called on the main thread, and check
 * that the labelled window exists, because the backend takes only live labels. Page callbacks
 * carry the window's document counter, so a payload meant for one document never reaches the next.
 * Exit is queued to the main loop, and restart relies on that after starting the successor.
 */
#include "framework/app/app_handle.hpp"

#include <cstdio>
#include <exception>
#include <source_location>

#include "framework/app/app_state.hpp"
#include "framework/runtime/fatal_error.hpp"
#include "framework/runtime/main_thread.hpp"

namespace till::framework {

namespace {

// The platform's windows and web views may only be touched from the main loop; a
// call from elsewhere is a fault of the program, stopped where it is made.
void require_main_thread(std::source_location where = std::source_location::current())
{
    // The default argument is evaluated at each call site, so the fatal message names the public
    // function that was misused, not this helper.
    if (!on_main_thread())
        fatal_error(std::string(where.function_name()) + " must run on the main thread", where);
}

} // namespace

const AppContext& AppHandle::context() const { return state_->context; }

void AppHandle::exit(int code) const
{
    // The lambda holds its own share of the state, which keeps it alive until the queued task
    // runs, even if every handle is gone by then; the first code queued wins, and later calls only
    // quit again.
    dispatch_to_main([state = state_, code] {
        if (!state->exit_code)
            state->exit_code = code;
        state->backend->quit();
    });
}

void AppHandle::restart() const
{
    require_main_thread();
    try {
        // The successor starts first; when it fails, the exception is rethrown and exit is never
        // reached, so this process keeps serving.
        state_->backend->launch_again();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: restart failed: %s\n", state_->context.config.product_name.c_str(), error.what());
        throw;
    }
    exit(0);
}

bool AppHandle::has_window(std::string_view label) const
{
    require_main_thread();
    return state_->find_window(label) != nullptr;
}

void AppHandle::on_window_event(std::string_view label, std::function<void(const WindowEvent&)> handler) const
{
    require_main_thread();
    if (auto* window = state_->find_window(label))
        window->handlers.push_back(std::move(handler));
}

void AppHandle::create_window(const WindowConfig& config) const
{
    require_main_thread();
    state_->create_window(config);
}

void AppHandle::close_window(std::string_view label) const
{
    require_main_thread();
    if (!state_->find_window(label))
        return;
    // Handlers hear close_requested before the backend destroys the window; an unknown label does
    // nothing.
    state_->window_event(label, WindowEventKind::close_requested);
    // A handler may have closed it already.
    if (state_->find_window(label))
        state_->backend->destroy_window(label);
}

std::optional<WindowInfo> AppHandle::window_info(std::string_view label) const
{
    require_main_thread();
    if (!state_->find_window(label))
        return std::nullopt;
    return state_->backend->window_info(label);
}

std::vector<std::string> AppHandle::window_labels() const
{
    require_main_thread();
    std::vector<std::string> labels;
    // The map keeps its labels sorted, so they come back in label order, not in creation order.
    for (const auto& [label, window] : state_->windows)
        labels.push_back(label);
    return labels;
}

std::vector<MonitorInfo> AppHandle::monitors() const
{
    require_main_thread();
    return state_->backend->monitors();
}

std::optional<MonitorInfo> AppHandle::monitor_of(std::string_view label) const
{
    require_main_thread();
    if (!state_->find_window(label))
        return std::nullopt;
    return state_->backend->monitor_of(label);
}

void AppHandle::toggle_maximize(std::string_view label) const
{
    require_main_thread();
    if (state_->find_window(label))
        state_->backend->toggle_maximize(label);
}

void AppHandle::toggle_devtools(std::string_view label) const
{
    require_main_thread();
    // Does nothing unless the context enables developer tools.
    if (state_->context.developer_tools && state_->find_window(label))
        state_->backend->toggle_devtools(label);
}

int AppHandle::listen(
    const std::string& event, const std::string& owner, std::optional<std::string> target, int callback) const
{
    require_main_thread();
    const int id = state_->next_listener++;
    state_->listeners.emplace(id, AppState::Listener{event, owner, std::move(target), callback});
    return id;
}

void AppHandle::unlisten(int listener) const
{
    require_main_thread();
    state_->listeners.erase(listener);
}

PageCallback AppHandle::page_callback(std::string label, int id) const
{
    require_main_thread();
    const auto* window = state_->find_window(label);
    return PageCallback{.window_label = std::move(label), .page = window ? window->page : 0, .id = id};
}

void AppHandle::call_back(const PageCallback& callback, const nlohmann::json& payload) const
{
    require_main_thread();
    const auto* window = state_->find_window(callback.window_label);
    // The payload is delivered only while the window lives, still counts the document the callback
    // was taken at, and shows an application page; a callback taken at page 3 is dropped once a
    // new document makes it 4.
    if (window && window->page == callback.page && window->app_page)
        state_->backend->deliver_to_page(callback.window_label, callback.id, payload);
}

void AppHandle::emit(const std::string& event, const nlohmann::json& payload, std::optional<std::string> target) const
{
    require_main_thread();
    state_->emit(event, payload, target);
}

void AppHandle::add_page_script(std::string source) const { state_->page_scripts.push_back(std::move(source)); }

Plugin* AppHandle::plugin(std::string_view name) const { return state_->find_plugin(name); }

bool AppHandle::handle_command(CommandRequest& request) const
{
    // Also false when the application set no handler.
    return state_->command_handler && state_->command_handler(request);
}

} // namespace till::framework
