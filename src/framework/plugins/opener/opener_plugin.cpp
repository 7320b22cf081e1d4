/*
 * An opener plugin with two commands, dispatched through a static command table. `initialize` adds
 * a page script that routes new-window link clicks back into `open_url`. `open_url` checks the
 * address against the call's scope before passing it to the system opener. `reveal_item_in_dir`
 * accepts only absolute paths.
 */
#include "framework/plugins/opener/opener_plugin.hpp"

#include <filesystem>

#include "framework/calls/command_arguments.hpp"
#include "framework/calls/command_table.hpp"
#include "framework/plugins/opener/system_opener.hpp"

namespace till::framework::plugins::opener {

namespace {

// The script leaves alone clicks already handled and clicks with a non-left button, Meta or Alt.
// It acts only on links that target _blank or are clicked with Ctrl or Shift, and only for http,
// https, mailto and tel. Its request goes through `open_url`, so the scope still applies.
constexpr const char* link_click_script = R"JS((() => {
  document.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const scheme = new URL(link.href, location.href).protocol;
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(scheme)) return;
    event.preventDefault();
    window.__HOST__.invoke('plugin:opener|open_url', { url: link.href });
  });
})();)JS";

// With no scope, nothing may be opened. Deny entries are checked first, so a deny match refuses
// even an address an allow entry matches.
bool in_scope(const UrlScope* scope, const std::string& url)
{
    if (!scope)
        return false;
    auto matches = [&](const nlohmann::json& entry) {
        return entry.contains("url") && entry["url"].is_string() && glob_match(entry["url"].get<std::string>(), url);
    };
    for (const auto& entry : scope->deny)
        if (matches(entry))
            return false;
    for (const auto& entry : scope->allow)
        if (matches(entry))
            return true;
    return false;
}

class OpenerPlugin final : public Plugin {
public:
    std::string_view name() const override { return "opener"; }
    void initialize(AppHandle app) override { app.add_page_script(link_click_script); }

    void handle(PluginCall call) override
    {
        using Command = void (*)(PluginCall&, const ArgumentReader&);
        static constexpr auto commands = command_table<Command>({
            {"open_url", open_url},
            {"reveal_item_in_dir", reveal_item_in_dir},
        });
        // An unknown command is rejected with `command_not_found` instead of being ignored.
        if (const auto* command = commands.find(call.command))
            (*command)(call, ArgumentReader(call.request.args, command_argument_texts(call.command)));
        else
            call.request.reply.reject(command_not_found(call.command));
    }

private:
    static void open_url(PluginCall& call, const ArgumentReader& args)
    {
        auto& reply = call.request.reply;
        // A missing or non-string url is rejected with the reader's own error text.
        const auto url = args.text("url", "a string");
        if (!url) {
            reply.reject(url.error);
        } else if (!in_scope(call.scope, *url)) {
            reply.reject("Not allowed to open url " + *url);
        } else if (auto error = open_with_default_handler(*url)) {
            reply.reject(*error);
        } else {
            reply.resolve(nullptr);
        }
    }

    static void reveal_item_in_dir(PluginCall& call, const ArgumentReader& args)
    {
        auto& reply = call.request.reply;
        const auto path = args.text("path", "an absolute path");
        // A missing path and a relative one are refused with the same text.
        if (!path || !std::filesystem::path(*path).is_absolute()) {
            reply.reject(args.refusal("path", "an absolute path"));
        } else if (auto error = reveal_in_folder(*path)) {
            reply.reject(*error);
        } else {
            reply.resolve(nullptr);
        }
    }
};

} // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<OpenerPlugin>(); }

} // namespace till::framework::plugins::opener
