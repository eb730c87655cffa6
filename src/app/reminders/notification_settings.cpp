/*
 * Looks up the running desktop in a table of settings programs and starts the first match that
 * will start, or returns advice for the user as the error.
 */
#include "app/reminders/notification_settings.hpp"

#include "base/environment.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

#include <array>

namespace keldora::app {
namespace {

struct Pane {
    std::string_view desktop; ///< As `XDG_CURRENT_DESKTOP` names it.
    std::string_view command;
};

constexpr auto panes = std::to_array<Pane>({
    {"GNOME", "gnome-control-center notifications"},
    {"KDE", "systemsettings kcm_notifications"},
    {"XFCE", "xfce4-notifyd-config"},
    {"X-Cinnamon", "cinnamon-settings notifications"},
    {"MATE", "mate-notification-properties"},
    {"LXQt", "lxqt-config-notificationd"},
    {"Budgie", "budgie-control-center notifications"},
});

bool start(const Pane& pane)
{
    const auto words = text::words(pane.command);
    return process::start_detached({words.begin(), words.end()}).has_value();
}

} // namespace

Result<> open_notification_settings()
{
    const auto desktops = base::environment("XDG_CURRENT_DESKTOP").value_or("");
    // The variable may hold several names: "ubuntu:GNOME" matches no pane with its first part and
    // GNOME's with its second. A program that fails to start doesn't end the search.
    for (const auto desktop : text::split(desktops, ':'))
        for (const Pane& pane : panes)
            if (text::equal_ignoring_ascii_case(desktop, pane.desktop) && start(pane))
                return {};
    return fail("Open your desktop's notification settings and allow Keldora.");
}

} // namespace keldora::app
