#pragma once

#include "core/settings.hpp"

#include <giomm/dbusproxy.h>
#include <gtkmm/settings.h>

namespace keldora::theme {

/// Light or dark, for all windows. It is set in GTK, from where the pages see it as their
/// `prefers-color-scheme`. Main thread only.
class Theme : public sigc::trackable {
public:
    explicit Theme(Appearance appearance);

    void set_appearance(Appearance appearance);
    [[nodiscard]] bool is_dark() const;

    /// The look may have changed, by the user's choice or the desktop's.
    sigc::signal<void()> changed;

private:
    void on_portal(Glib::RefPtr<Gio::AsyncResult>& result);
    void on_first_reading(Glib::RefPtr<Gio::AsyncResult>& result);
    void on_portal_signal(const Glib::ustring& sender, const Glib::ustring& name,
                          const Glib::VariantContainerBase& values);
    void follow_desktop(const Glib::VariantBase& colour_scheme);
    void apply();

    Glib::RefPtr<Gtk::Settings> gtk_ = Gtk::Settings::get_default();
    Glib::RefPtr<Gio::DBus::Proxy> portal_;

    // In all three, `system` stands for no preference.
    Appearance chosen_;
    Appearance desktop_ = Appearance::system;
    Appearance applied_ = Appearance::system;
};

} // namespace keldora::theme
