#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/gtk/gtk_backend.hpp"

namespace till::framework::gtk {

namespace {

bool on_application_scheme(const char* address)
{
    const std::string_view text = address ? address : "";
    const std::string_view scheme = app_scheme;
    return text.size() > scheme.size() && text.starts_with(scheme) && text[scheme.size()] == ':';
}

// The addresses outside the application that the view itself was asked to load (the
// host's own loads, or a driver's under automation) since its last committed page.
// WebKit shows such an address as the view's address the moment it is asked for, before
// the policy is asked; a navigation the page starts shows it only once let through.
struct AskedLoads {
    std::set<std::string, std::less<>> addresses;
};

void on_address_changed(WebKitWebView* view, GParamSpec*, gpointer data)
{
    const char* address = webkit_web_view_get_uri(view);
    if (address && !on_application_scheme(address))
        static_cast<AskedLoads*>(data)->addresses.emplace(address);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    if (event == WEBKIT_LOAD_COMMITTED)
        static_cast<AskedLoads*>(data)->addresses.clear();
}

// A navigation the page starts (a link, a form, window.location, window.open, a drop)
// may only lead to the application's own pages: anywhere else the window would show a
// page without the bridge in place of the till's. A load the view was asked for goes on.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (on_application_scheme(target))
        return FALSE;
    const auto& asked = static_cast<AskedLoads*>(data)->addresses;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !webkit_navigation_action_is_redirect(action) && target
        && asked.contains(std::string_view(target)))
        return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Editing in text fields, and copying a selection; nothing that navigates, reloads,
// opens a window, downloads or inspects.
bool kept_in_context_menu(WebKitContextMenuAction action)
{
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        return true;
    default:
        return false;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    std::vector<WebKitContextMenuItem*> dropped;
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
        if (webkit_context_menu_item_is_separator(entry)
            || !kept_in_context_menu(webkit_context_menu_item_get_stock_action(entry)))
            dropped.push_back(entry);
    }
    for (auto* entry : dropped)
        webkit_context_menu_remove(menu, entry);
    // An empty menu is not shown at all.
    return webkit_context_menu_get_n_items(menu) == 0;
}

} // namespace

void confine_to_application(WebKitWebView* view)
{
    // WebKit's drop target would load a dropped file or address in the view. No page of
    // the application takes drops, so the view takes none.
    gtk_drag_dest_unset(GTK_WIDGET(view));
    // The view owns the record; its last handler frees it.
    auto* asked = new AskedLoads;
    g_signal_connect(view, "notify::uri", G_CALLBACK(on_address_changed), asked);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), asked);
    g_signal_connect_data(
        view, "decide-policy", G_CALLBACK(on_decide_policy), asked,
        [](gpointer data, GClosure*) { delete static_cast<AskedLoads*>(data); }, G_CONNECT_DEFAULT);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace till::framework::gtk
