#pragma once

#include <string>
#include <string_view>

#include "framework/app/app_handle.hpp"
#include "framework/calls/command_request.hpp"
#include "framework/config/permissions.hpp"

namespace till::framework {

// A call of "plugin:<name>|<command>" that the permission table let through.
struct PluginCall {
    std::string command; // the part after "|"
    CommandRequest request;
    const UrlScope* scope = nullptr;
};

// Every plugin has this shape: a name, an initialisation at build time (in
// registration order; throwing fails the build) and one entrance for its commands.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    virtual void initialize(AppHandle app) { (void)app; }
    // Runs on the main thread; answers through call.request.reply, now or later.
    virtual void handle(PluginCall call) = 0;
    // The document that window `label` showed is gone (a new one was committed, or
    // the window was destroyed): what its page started and never finished may go.
    // Main thread.
    virtual void page_gone(std::string_view label) { (void)label; }
};

} // namespace till::framework
