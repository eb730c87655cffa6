#include "desktop/pages/page_host.hpp"

#include "app/app.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "desktop/pages/automation.hpp"
#include "desktop/pages/drawing.hpp"
#include "desktop/pages/page_scheme.hpp"
#include "desktop/pages/page_view.hpp"

#include <glibmm/main.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace keldora::desktop {
namespace {

/// The pages then come from Vite's development server, and follow every edit.
constexpr bool live_pages = KELDORA_LIVE_PAGES;
constexpr std::string_view origin = live_pages ? "http://127.0.0.1:5317" : page_scheme::origin;
constexpr unsigned finish_milliseconds = 1000;

glib::Object<WebKitWebsiteDataManager> storage_for(const app::App& app)
{
    if (app.flags.demo)
        return glib::Object<WebKitWebsiteDataManager>{webkit_website_data_manager_new_ephemeral()};

    const auto folder = std::filesystem::absolute(app.data_folder) / "pages";
    // WebKit would make them as open as the umask allows, and what the pages keep is the user's alone.
    for (const auto& made : {folder, folder / "cache"})
        if (const auto closed = files::make_private_folder(made); !closed)
            base::log_line("pages", fmt::format("{}: {}", made.native(), closed.error().message()));
    return glib::Object<WebKitWebsiteDataManager>{webkit_website_data_manager_new(
        "base-data-directory", folder.c_str(), "base-cache-directory", (folder / "cache").c_str(), nullptr)};
}

glib::Object<WebKitSettings> make_settings()
{
    glib::Object<WebKitSettings> settings{webkit_settings_new()};
    // The pages use none of these, and each is code that hostile text could try its luck on.
    for (const char* const feature : {"enable-media", "enable-media-stream", "enable-webaudio", "enable-webgl",
                                      "enable-fullscreen", "enable-html5-database", "enable-page-cache"})
        g_object_set(settings.get(), feature, FALSE, nullptr);
    webkit_settings_set_enable_developer_extras(settings.get(), live_pages);
    // WebKit would emulate one, which takes 100 MB more and starts later than plain drawing.
    if (!desktop::has_graphics_processor())
        webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

} // namespace

PageHost::PageHost(app::App& app, assets::Assets files, bool sandboxed)
    : app_{app},
      files_{files},
      context_{webkit_web_context_new_with_website_data_manager(storage_for(app).get())},
      settings_{make_settings()}
{
    webkit_web_context_set_sandbox_enabled(context_.get(), sandboxed);
    // With no memory cache, what the page asks for early in its head would be fetched again when it is used.
    webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    page_scheme::serve(context_.get(), files, app.timing);
    automation::allow(context_.get(), [this] { return views_.empty() ? nullptr : views_.front()->web_view(); });
}

void PageHost::run_script(const std::string& script, std::optional<app::Page> only)
{
    for (PageView* const view : views_)
        if (!only || view->page() == *only)
            view->run_script(script);
}

void PageHost::finish_pages(std::function<void()> then)
{
    struct Round {
        std::size_t waiting;
        std::function<void()> then;
        sigc::connection limit;

        void one_done()
        {
            if (waiting == 0)
                return;
            --waiting;
            if (waiting == 0)
                all_done();
        }
        void all_done()
        {
            waiting = 0;
            limit.disconnect();
            if (auto run = std::exchange(then, nullptr))
                run();
        }
    };
    const auto round = std::make_shared<Round>(views_.size(), std::move(then));
    if (views_.empty()) {
        round->all_done();
        return;
    }
    round->limit = Glib::signal_timeout().connect(
        [round] {
            round->all_done();
            return false;
        },
        finish_milliseconds);
    for (PageView* const view : views_)
        view->finish([round] { round->one_done(); });
}

std::string PageHost::first_frame_script() const
{
    return asset("/first-frame.js");
}

std::string PageHost::draw_frame_script() const
{
    return asset("/draw-frame.js");
}

std::string PageHost::asset(std::string_view path) const
{
    const auto found = std::ranges::find(files_, path, &assets::Asset::path);
    return found == files_.end() ? std::string{} : assets::content_of(*found).value_or(std::string{});
}

std::string PageHost::address_of(app::Page page)
{
    switch (page) {
    case app::Page::popover: return fmt::format("{}/index.html?view=popover", origin);
    case app::Page::island: return fmt::format("{}/index.html?view=island", origin);
    default: return fmt::format("{}/index.html", origin);
    }
}

glib::Object<WebKitWebView> PageHost::make_view(WebKitUserContentManager* content) const
{
    // A view that is related to the first shares its web process, and so costs next to nothing.
    const bool first = views_.empty();
    void* const view = first ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings_.get(), "user-content-manager",
                                            content, "web-context", context_.get(), "is-controlled-by-automation",
                                            gboolean{automation::is_wanted()}, nullptr)
                             : g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings_.get(), "user-content-manager",
                                            content, "related-view", views_.front()->web_view(), nullptr);
    return glib::Object<WebKitWebView>{WEBKIT_WEB_VIEW(g_object_ref_sink(view))};
}

} // namespace keldora::desktop
