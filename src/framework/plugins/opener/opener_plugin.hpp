#pragma once

#include <memory>

#include "framework/app/plugin.hpp"

namespace till::framework::plugins::opener {

// `open_url` hands an address within the opener's scope to the system's default
// handler; `reveal_item_in_dir` shows a file in its folder. The plugin also adds a
// click handler to every page that sends links meant for a new window there.
std::unique_ptr<Plugin> make_opener_plugin();

} // namespace till::framework::plugins::opener
