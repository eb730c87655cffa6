/*
 * Starts the widget: reads its size from the command line, sets up GTK and runs one window.
 */
#include "base/environment.hpp"
#include "widget/widget_window.hpp"

#include <gtkmm/application.h>

#include <iostream>

using namespace keldora;
using widget::Family;

namespace {

constexpr int usage_error = 2;

// No arguments mean medium. Otherwise only `--size` with a known name is taken; the rest gives
// nullopt, which main answers with the usage text.
std::optional<Family> chosen_family(const std::vector<std::string_view>& arguments)
{
    if (arguments.empty())
        return Family::medium;
    if (arguments.size() == 2 && arguments[0] == "--size")
        if (const auto family = from_name<Family>(arguments[1]))
            return *family;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    const auto family = chosen_family({argv + 1, argv + argc});
    if (!family) {
        std::cerr << "Usage: keldora-widget [--size small|medium|large]\n";
        return usage_error;
    }

    // The name of the desktop entry.
    g_set_prgname("app.keldora.widget");
    // On Wayland a window can't keep below the others.
    gdk_set_allowed_backends("x11,*");
    const auto application = Gtk::Application::create();

    // Made in this order so that the window is destroyed first, and the clock, which the feed
    // refers to, last.
    const SystemClock clock;
    widget::Feed feed{clock, base::data_folder()};
    theme::Theme theme{Appearance::system};
    widget::WidgetWindow window{*family, feed, theme};
    return application->run(window);
}
