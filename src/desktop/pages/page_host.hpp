#pragma once

#include "app/platform/shell.hpp"
#include "base/glib.hpp"
#include "desktop/pages/assets.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace keldora::app {
class App;
} // namespace keldora::app

namespace keldora::desktop {

class PageView;

/// What all pages share: one origin with its storage, one web process, and the application behind
/// them. It outlives its views. Main thread only.
class PageHost {
public:
    PageHost(app::App& app, assets::Assets files, bool sandboxed);

    /// Runs a script in one page, or in all. A page that is not open misses it.
    void run_script(const std::string& script, std::optional<app::Page> only);

    /// Runs `then` once every page has handed over what is being typed in it and seen its calls answered, so
    /// that quitting loses nothing; a page that takes longer than a second is not waited for.
    void finish_pages(std::function<void()> then);

    /// The pages' own script that shows a kept frame as the main page's document loads; empty when the build
    /// has none.
    [[nodiscard]] std::string first_frame_script() const;
    /// The pages' views built to draw the main page's first frame outside any page (`draw_frame`); empty when the
    /// build has none.
    [[nodiscard]] std::string draw_frame_script() const;

private:
    friend class PageView;

    [[nodiscard]] static std::string address_of(app::Page page);
    [[nodiscard]] std::string asset(std::string_view path) const;
    [[nodiscard]] glib::Object<WebKitWebView> make_view(WebKitUserContentManager* content) const;

    app::App& app_;
    assets::Assets files_;
    glib::Object<WebKitWebContext> context_;
    glib::Object<WebKitSettings> settings_;
    std::vector<PageView*> views_;
};

} // namespace keldora::desktop
