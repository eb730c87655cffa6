#pragma once

#include "app/platform/shell.hpp"

#include <gtkmm/filechoosernative.h>
#include <gtkmm/window.h>

namespace keldora::desktop {

/// The desktop's own dialog for choosing where a file goes.
class SaveDialog {
public:
    /// Returns at once. A second request while the dialog is open is answered as cancelled.
    void ask(Gtk::Window& parent, const app::SaveRequest& request, const app::Shell::PathChosen& chosen);

private:
    Glib::RefPtr<Gtk::FileChooserNative> chooser_;
};

} // namespace keldora::desktop
