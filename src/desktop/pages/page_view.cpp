#include "desktop/pages/page_view.hpp"

#include "app/app.hpp"
#include "app/commands/channel.hpp"
#include "base/log.hpp"
#include "desktop/pages/page_host.hpp"

#include <glibmm/main.h>

namespace keldora::desktop {
namespace {

constexpr std::chrono::milliseconds longest_reload_delay = std::chrono::minutes{5};

} // namespace

PageView::PageView(PageHost& host, app::Page page, const std::string& first_script)
    : host_{host},
      page_{page},
      address_{PageHost::address_of(page)},
      content_{webkit_user_content_manager_new()},
      view_{host.make_view(content_.get())}
{
    host_.views_.push_back(this);
    if (!first_script.empty())
        add_first_script(first_script);
    connect_channel();
    confine();
    follow_loading();
    webkit_web_view_load_uri(web_view(), address_.c_str());
    widget().show();
}

PageView::~PageView()
{
    std::erase(host_.views_, this);
    reload_.disconnect();
    connections_.clear();
    // Closing its window would leave the page running.
    gtk_widget_destroy(GTK_WIDGET(web_view()));
}

Gtk::Widget& PageView::widget() const
{
    return *Glib::wrap(GTK_WIDGET(web_view()));
}

void PageView::set_background(const Gdk::RGBA& colour)
{
    webkit_web_view_set_background_color(web_view(), colour.gobj());
}

void PageView::run_script(const std::string& script)
{
    if (document_)
        webkit_web_view_evaluate_javascript(web_view(), script.data(), std::ssize(script), nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
}

void PageView::finish(std::function<void()> done)
{
    if (!document_) {
        done();
        return;
    }
    static constexpr char body[] = "await window.__KELDORA_FINISH__?.();";
    const auto finished = [](GObject* view, GAsyncResult* result, void* data) {
        const std::unique_ptr<std::function<void()>> then{static_cast<std::function<void()>*>(data)};
        GError* error = nullptr;
        if (JSCValue* const value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
            g_object_unref(value);
        g_clear_error(&error);
        (*then)();
    };
    webkit_web_view_call_async_javascript_function(web_view(), body, -1, nullptr, nullptr, nullptr, nullptr, finished,
                                                   new std::function<void()>{std::move(done)});
}

void PageView::add_first_script(const std::string& script)
{
    const Handle<WebKitUserScript, webkit_user_script_unref> first{
        webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)};
    webkit_user_content_manager_add_script(content_.get(), first.get());
}

void PageView::connect_channel()
{
    connections_.emplace_back(content_.get(), "script-message-received::keldora",
                              [this](WebKitUserContentManager*, WebKitJavascriptResult* posted) {
                                  JSCValue* const value = webkit_javascript_result_get_js_value(posted);
                                  if (jsc_value_is_string(value))
                                      receive(glib::String{jsc_value_to_string(value)}.get());
                              });
    webkit_user_content_manager_register_script_message_handler(content_.get(), "keldora");
}

void PageView::receive(const std::string& message)
{
    // Even an answer that is there at once joins the queue, behind the events that its command caused.
    app::App& app = host_.app_;
    app::channel::receive(app.commands, message, [&app, document = std::weak_ptr{document_}](std::string script) {
        app.shell.post([document, script = std::move(script)] {
            if (const auto view = document.lock())
                (*view)->run_script(script);
        });
    });
}

void PageView::confine()
{
    connections_.emplace_back(
        web_view(), "decide-policy",
        [this](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
            if (may_load(decision, type))
                webkit_policy_decision_use(decision);
            else
                webkit_policy_decision_ignore(decision);
            return true;
        });

    // Outside a text field the menu would offer a browser's Back, Reload and Open Link.
    connections_.emplace_back(
        web_view(), "context-menu",
        [](WebKitWebView* view, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* place) -> gboolean {
            return !webkit_hit_test_result_context_is_editable(place) &&
                   !webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view));
        });

    // WebKit would show a dropped file in place of the page. This way the drop goes to the window.
    gtk_drag_dest_unset(GTK_WIDGET(web_view()));
}

bool PageView::may_load(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) const
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return true;
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return false;
    WebKitNavigationAction* const action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)) == address_;
}

void PageView::follow_loading()
{
    connections_.emplace_back(web_view(), "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
        if (event == WEBKIT_LOAD_COMMITTED)
            document_ = std::make_shared<PageView*>(this);
        else if (page_ == app::Page::main && event != WEBKIT_LOAD_REDIRECTED)
            host_.app_.timing(event == WEBKIT_LOAD_STARTED ? "page Started" : "page Finished");
        // WebKit keeps the first state's script, thousands of records long, in this process and the page's for
        // as long as the view lives, and a page loaded again would start from that stale state. Once the first
        // document has it, a later one asks for the state as the other pages do.
        if (event == WEBKIT_LOAD_FINISHED)
            webkit_user_content_manager_remove_all_scripts(content_.get());
    });
    connections_.emplace_back(web_view(), "web-process-terminated",
                              [this](WebKitWebView*, WebKitWebProcessTerminationReason) { reload_later(); });
}

/// The pages hold no data, so a crash loses nothing. The wait doubles, in case it happens every time.
void PageView::reload_later()
{
    base::log_line("pages", "the web process has ended; loading again");
    document_.reset();
    reload_.disconnect();
    reload_ = Glib::signal_timeout().connect(
        [this] {
            webkit_web_view_load_uri(web_view(), address_.c_str());
            return false;
        },
        static_cast<unsigned>(reload_delay_.count()));
    reload_delay_ = std::min(2 * reload_delay_, longest_reload_delay);
}

} // namespace keldora::desktop
