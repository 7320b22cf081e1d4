/*
 * Checks monitor_names, which gives each monitor of a list its own name. A fresh monitor is named
 * after its model, or "monitor" when the model is empty, with "-2", "-3" and so on appended once
 * that name is taken. A monitor that already carries a name keeps it. Each test compares the
 * returned names, position by position, with the expected list.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/monitor_names.hpp"

namespace till::framework {
namespace {

using Names = std::vector<std::string>;

// A monitor with no name yet, so monitor_names has to pick one from its model.
NamedMonitor fresh(std::string model) { return {.model = std::move(model), .kept = std::nullopt}; }
// A monitor that already holds the name `kept`, which monitor_names must hand back unchanged.
NamedMonitor named(std::string model, std::string kept) { return {.model = std::move(model), .kept = std::move(kept)}; }

TEST(MonitorNames, EveryConnectedMonitorHasANameOfItsOwn)
{
    struct Case {
        const char* what;
        std::vector<NamedMonitor> monitors;
        Names names;
    };
    // Example from the fourth row: the third "none" cannot take "none-2", because the second
    // monitor's model already claims it, so it gets "none-3". The `what` text goes into each
    // failure message so a broken row can be found.
    for (const auto& [what, monitors, names] : std::vector<Case>{
             {"connector names (X11) stay as they are", {fresh("DUMMY0"), fresh("DUMMY1")}, {"DUMMY0", "DUMMY1"}},
             {"two screens of one model (Wayland)", {fresh("none"), fresh("none")}, {"none", "none-2"}},
             {"three of one model beside another", {fresh("LG TV"), fresh("none"), fresh("LG TV"), fresh("LG TV")},
                 {"LG TV", "none", "LG TV-2", "LG TV-3"}},
             {"a model that looks like a numbered name", {fresh("none"), fresh("none-2"), fresh("none")},
                 {"none", "none-2", "none-3"}},
             {"no model at all", {fresh(""), fresh("")}, {"monitor", "monitor-2"}},
             {"none connected", {}, {}},
         }) {
        EXPECT_EQ(monitor_names(monitors), names) << what;
    }
}

TEST(MonitorNames, ANameStaysWithItsMonitorWhileTheOthersComeAndGo)
{
    // The first of two screens of one model is unplugged: the second keeps "none-2",
    // and a screen plugged in later takes the free "none" rather than the second's name.
    EXPECT_EQ(monitor_names(std::vector{named("none", "none-2")}), (Names{"none-2"}));
    EXPECT_EQ(monitor_names(std::vector{fresh("none"), named("none", "none-2")}), (Names{"none", "none-2"}));
    // The kept "none-2" wins even though it comes first, so the two fresh screens take "none" and
    // then skip to "none-3".
    EXPECT_EQ(monitor_names(std::vector{named("none", "none-2"), fresh("none"), fresh("none")}),
        (Names{"none-2", "none", "none-3"}));
}

} // namespace
} // namespace till::framework
