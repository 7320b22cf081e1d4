/*
 * Hands work to the GLib default main context, whose loop runs it on the main thread.
 */
#include "framework/runtime/main_thread.hpp"

#include <memory>

#include <glib.h>

namespace till::framework {

void dispatch_to_main(std::function<void()> work)
{
    // Once released the copy belongs to GLib: the callback runs it once and removes the source,
    // then the destroy notify deletes it.
    auto job = std::make_unique<std::function<void()>>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

} // namespace till::framework
