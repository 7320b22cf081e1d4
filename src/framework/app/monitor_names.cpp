/*
 * Gives each connected monitor a name of its own, keeping earlier names and numbering repeated
 * models.
 */
#include "framework/app/monitor_names.hpp"

#include <set>

namespace till::framework {

std::vector<std::string> monitor_names(std::span<const NamedMonitor> monitors)
{
    // Kept names are reserved first, so a new monitor earlier in the list cannot take a name that
    // a later one keeps.
    std::set<std::string, std::less<>> taken;
    for (const auto& monitor : monitors) {
        if (monitor.kept) {
            taken.insert(*monitor.kept);
        }
    }
    std::vector<std::string> names;
    names.reserve(monitors.size());
    for (const auto& monitor : monitors) {
        if (monitor.kept) {
            names.push_back(*monitor.kept);
            continue;
        }
        const std::string base = monitor.model.empty() ? "monitor" : monitor.model;
        std::string name = base;
        // Two new DELL monitors become DELL and DELL-2; if DELL is already kept, they become
        // DELL-2 and DELL-3.
        for (int number = 2; taken.contains(name); ++number) {
            name = base + "-" + std::to_string(number);
        }
        taken.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace till::framework
