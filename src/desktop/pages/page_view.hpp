#pragma once

#include "app/platform/shell.hpp"
#include "base/glib_signal.hpp"

#include <gtkmm/widget.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace keldora::desktop {

class PageHost;

/// One of Keldora's pages in a webview: it can call every command, and hears the events. For that
/// reason the view shows nothing else, whatever is clicked in it or dropped on it.
///
/// It starts loading at once; put `widget()` into a window. Main thread only.
class PageView {
public:
    /// `first_script` runs before the page's own scripts.
    PageView(PageHost& host, app::Page page, const std::string& first_script = {});
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;
    ~PageView();

    [[nodiscard]] app::Page page() const { return page_; }
    [[nodiscard]] Gtk::Widget& widget() const;
    [[nodiscard]] WebKitWebView* web_view() const { return view_.get(); }

    /// What shows where the page draws nothing. It may be transparent.
    void set_background(const Gdk::RGBA& colour);

    void run_script(const std::string& script);

    /// Asks the page to hand over what is being typed and to see its calls answered; `done` runs once it has, or
    /// once it can't.
    void finish(std::function<void()> done);

    /// Runs `script` before the page's own scripts in every document that starts loading after it, as the first
    /// script does: one added before the web process has started still runs in the first document.
    void add_first_script(const std::string& script);

private:
    void connect_channel();
    void confine();
    void follow_loading();

    void receive(const std::string& message);
    [[nodiscard]] bool may_load(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) const;
    void reload_later();

    PageHost& host_;
    const app::Page page_;
    const std::string address_;
    glib::Object<WebKitUserContentManager> content_;
    glib::Object<WebKitWebView> view_;
    std::vector<glib::Connection> connections_;

    /// Stands for the document that is loaded. An answer that outlives it must not reach the next
    /// one, which counts its calls from the start again.
    std::shared_ptr<PageView*> document_;
    sigc::connection reload_;
    std::chrono::milliseconds reload_delay_{250};
};

} // namespace keldora::desktop
