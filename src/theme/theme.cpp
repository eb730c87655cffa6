/*
 * Works out whether the windows are to be light or dark, and sets it in GTK's settings. The user's
 * choice comes first; where that is `system`, the colour scheme from the desktop's settings portal
 * decides. The portal is reached asynchronously: first the proxy, then its change signal and a
 * first Read, whose values both go through follow_desktop to apply, the one place where the
 * properties are written.
 */
#include "theme/theme.hpp"

#include "base/environment.hpp"
#include "base/glib.hpp"
#include "base/text.hpp"

namespace keldora::theme {
namespace {

// GTK 3 knows only its own theme settings. Today's desktops tell their colour scheme to the portal.
constexpr const char* scheme_group = "org.freedesktop.appearance";
constexpr const char* scheme_key = "color-scheme";

Appearance preference_in(const Glib::VariantBase& colour_scheme)
{
    // Portals differ in how many layers of variant they wrap the number in.
    glib::Variant value{colour_scheme.gobj_copy()};
    // Each inner variant is fetched before `reset` lets go of the one around it.
    while (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT))
        value.reset(g_variant_get_variant(value.get()));
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32))
        return Appearance::system;

    switch (g_variant_get_uint32(value.get())) {
    case 1: return Appearance::dark;
    case 2: return Appearance::light;
    default: return Appearance::system;
    }
}

/// "Adwaita" for "Adwaita-dark"; a light theme's name as it is.
std::string_view light_variant_of(std::string_view theme)
{
    // Lower case is for the comparison alone; the result is a view into the caller's text, which
    // has to outlive it. Both endings have five characters, so one length serves.
    const auto name = text::ascii_lower(theme);
    if (name.ends_with("-dark") || name.ends_with(":dark"))
        theme.remove_suffix(std::string_view{"-dark"}.size());
    return theme;
}

} // namespace

Theme::Theme(Appearance appearance) : chosen_{appearance}
{
    apply();
    gtk_->property_gtk_theme_name().signal_changed().connect(changed.make_slot());
    gtk_->property_gtk_application_prefer_dark_theme().signal_changed().connect(changed.make_slot());

    Gio::DBus::Proxy::create_for_bus(Gio::DBus::BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop",
                                     "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                     sigc::mem_fun(*this, &Theme::on_portal), {},
                                     Gio::DBus::PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES);
}

void Theme::set_appearance(Appearance appearance)
{
    chosen_ = appearance;
    apply();
}

bool Theme::is_dark() const
{
    // GTK_THEME, where set, is looked at in place of the theme's name. A name counts as dark when
    // it has an ending to lose: Adwaita-dark differs from its light variant, Adwaita doesn't.
    const auto theme = base::environment("GTK_THEME").value_or(gtk_->property_gtk_theme_name().get_value().raw());
    return gtk_->property_gtk_application_prefer_dark_theme() || light_variant_of(theme) != theme;
}

void Theme::on_portal(Glib::RefPtr<Gio::AsyncResult>& result)
{
    try {
        portal_ = Gio::DBus::Proxy::create_for_bus_finish(result);
    } catch (const Glib::Error&) {
        return; // Without a session bus, GTK's own settings are all that there is.
    }
    // Connected before the first reading is asked for, so that a change in between isn't missed.
    portal_->signal_signal().connect(sigc::mem_fun(*this, &Theme::on_portal_signal));
    portal_->call("Read", sigc::mem_fun(*this, &Theme::on_first_reading),
                  Glib::Variant<std::tuple<Glib::ustring, Glib::ustring>>::create({scheme_group, scheme_key}));
}

void Theme::on_first_reading(Glib::RefPtr<Gio::AsyncResult>& result)
{
    try {
        if (auto answer = portal_->call_finish(result); answer.get_type_string() == "(v)")
            follow_desktop(answer.get_child(0));
    } catch (const Glib::Error&) {
        return; // This desktop has no portal, or no colour scheme in it.
    }
}

void Theme::on_portal_signal(const Glib::ustring&, const Glib::ustring& name, const Glib::VariantContainerBase& values)
{
    // The children below are taken out by position and type, which this check makes sure of.
    if (name != "SettingChanged" || values.get_type_string() != "(ssv)")
        return;
    Glib::Variant<Glib::ustring> group;
    Glib::Variant<Glib::ustring> key;
    Glib::VariantBase value;
    values.get_child(group, 0);
    values.get_child(key, 1);
    values.get_child(value, 2);
    if (group.get() == scheme_group && key.get() == scheme_key)
        follow_desktop(value);
}

void Theme::follow_desktop(const Glib::VariantBase& colour_scheme)
{
    desktop_ = preference_in(colour_scheme);
    apply();
}

void Theme::apply()
{
    // With dark chosen, a desktop that turns light leaves `wanted` as it was, and nothing is
    // touched.
    const auto wanted = chosen_ == Appearance::system ? desktop_ : chosen_;
    if (std::exchange(applied_, wanted) == wanted)
        return;

    // A property that we have set no longer follows the desktop, until it is reset.
    gtk_->reset_property("gtk-theme-name");
    gtk_->reset_property("gtk-application-prefer-dark-theme");
    if (wanted != Appearance::system)
        gtk_->property_gtk_application_prefer_dark_theme() = wanted == Appearance::dark;
    if (wanted == Appearance::light) {
        // Read after the reset, so this is the desktop's own theme and not a name set here
        // earlier. Adwaita-dark becomes Adwaita, since turning the flag off wouldn't lighten a
        // theme that is dark by name.
        const auto theme = gtk_->property_gtk_theme_name().get_value().raw();
        if (const auto light = light_variant_of(theme); light != theme)
            gtk_->property_gtk_theme_name() = std::string{light};
    }
}

} // namespace keldora::theme
