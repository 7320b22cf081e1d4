#include <array>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "framework/gtk/gtk_backend.hpp"
#include "framework/main_thread.hpp"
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

void GtkBackend::run(std::function<void()> ready)
{
    if (!gtk_init_check(nullptr, nullptr))
        throw std::runtime_error("the display cannot be opened");
    automation = std::getenv("ORVANE_AUTOMATION") != nullptr;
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
    // A new process of the same executable, detached from this one.
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length > 0) {
        gchar* argv[] = {self.data(), nullptr};
        // The exit follows whether the new process started or not.
        handles::GlibError error;
        g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out());
    }
}

void GtkBackend::destroy_window(std::string_view label)
{
    if (auto* entry = find_window(label))
        gtk_widget_destroy(entry->window); // its destroy handler removes the entry
}

} // namespace gtk

} // namespace till::framework
