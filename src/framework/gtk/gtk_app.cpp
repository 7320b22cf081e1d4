#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

#include "framework/builder/app_builder.hpp"
#include "framework/gtk/gtk_backend.hpp"
#include "framework/runtime/main_thread.hpp"
#include "handles/glib_handles.hpp"

namespace till::framework {

App AppBuilder::build(AppContext context)
{
    return build(std::move(context), [](AppState& state) { return std::make_unique<gtk::GtkBackend>(state); });
}

namespace gtk {

WindowEntry* GtkBackend::find_window(std::string_view label) const
{
    const auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
}

namespace {

// The path this program was started from. Read at start: once an update has replaced
// the file, the kernel names the running image "<path> (deleted)".
std::string own_executable()
{
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : std::string();
}

} // namespace

void GtkBackend::run(std::function<void()> ready)
{
    executable = own_executable();
    if (!gtk_init_check(nullptr, nullptr))
        throw std::runtime_error("the display cannot be opened");
    // Only the one value the documentation names: "0", "" or "no" must not turn it on.
    const char* automation_asked = std::getenv("ORVANE_AUTOMATION");
    automation = automation_asked != nullptr && std::string_view(automation_asked) == "1";
    create_web_context(*this);

    loop = g_main_loop_new(nullptr, FALSE);
    dispatch_to_main(std::move(ready));
    g_main_loop_run(loop);
}

void GtkBackend::quit()
{
    if (loop)
        g_main_loop_quit(loop);
}

void GtkBackend::launch_again()
{
    if (executable.empty())
        throw std::runtime_error("the program's own path could not be read at start");
    // A new process of the file at that path now, detached from this one. GLib reports
    // a failed exec of the child here.
    gchar* argv[] = {executable.data(), nullptr};
    handles::GlibError error;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out()))
        throw std::runtime_error("the program " + executable + " could not be started: " + error.get()->message);
}

void GtkBackend::destroy_window(std::string_view label)
{
    if (auto* entry = find_window(label))
        gtk_widget_destroy(entry->window); // its destroy handler removes the entry
}

} // namespace gtk

} // namespace till::framework
