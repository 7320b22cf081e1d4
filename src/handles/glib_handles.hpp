#pragma once

#include <glib.h>

#include "handles/unique_handle.hpp"

namespace till::handles {

// A string GLib allocated for the caller.
using GlibString = UniqueHandle<gchar*, &g_free>;
// A GLib error; out() hands a GLib call the GError** it fills in.
using GlibError = UniqueHandle<GError*, &g_error_free>;
// One reference to a GBytes.
using GlibBytes = UniqueHandle<GBytes*, &g_bytes_unref>;

} // namespace till::handles
