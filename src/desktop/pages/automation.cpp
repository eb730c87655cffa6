/*
 * Hands a WebDriver session a view of the program, in builds with KELDORA_AUTOMATION; elsewhere
 * nothing is wanted and allow() does nothing. A session that starts on the context reaches
 * on_started(), which makes on_create_view() answer its request for a window.
 */
#include "desktop/pages/automation.hpp"

#include "base/environment.hpp"

namespace keldora::automation {

#if KELDORA_AUTOMATION

namespace {

using FirstView = std::function<WebKitWebView*()>;

WebKitWebView* on_create_view(WebKitAutomationSession*, const FirstView* first_view)
{
    return (*first_view)();
}

void on_started(WebKitWebContext*, WebKitAutomationSession* session, FirstView* first_view)
{
    WebKitApplicationInfo* const info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Keldora");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session only borrows first_view, which belongs to the handler that allow() connected to
    // the context.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), first_view);
}

} // namespace

bool is_wanted()
{
    return base::environment("WEBKIT_INSPECTOR_SERVER").has_value();
}

void allow(WebKitWebContext* context, FirstView first_view)
{
    if (!is_wanted())
        return;
    // The callback is moved to the heap because it is called long after allow() returns; GLib
    // deletes it together with the handler.
    g_signal_connect_data(
        context, "automation-started", G_CALLBACK(on_started), new FirstView{std::move(first_view)},
        [](void* data, GClosure*) { delete static_cast<FirstView*>(data); }, GConnectFlags{});
    webkit_web_context_set_automation_allowed(context, true);
}

#else

bool is_wanted()
{
    return false;
}

void allow(WebKitWebContext*, std::function<WebKitWebView*()>) {}

#endif

} // namespace keldora::automation
