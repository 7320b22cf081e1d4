#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace till::framework {

// One connected monitor as the platform tells it: its model (under X11 the connector's
// name, under Wayland the screen's model, which two screens of one make share) and the
// name it was given before, if it was listed then.
struct NamedMonitor {
    std::string model;
    std::optional<std::string> kept;
};

// A name of its own for every connected monitor, in their order. A monitor keeps the
// name it was given for as long as it stays connected; one new since takes its model,
// or "monitor" when it has none, followed by "-2", "-3"... when another connected
// monitor holds that name already. Names of unique models stay the models, so window
// labels made from them do not change.
std::vector<std::string> monitor_names(std::span<const NamedMonitor> monitors);

} // namespace till::framework
