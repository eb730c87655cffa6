/*
 * Shows one native save dialog at a time and answers each request through its callback, with a
 * path or with nothing.
 */
#include "desktop/window/save_dialog.hpp"

#include <glibmm/miscutils.h>
#include <gtkmm/dialog.h>

namespace keldora::desktop {

void SaveDialog::ask(Gtk::Window& parent, const app::SaveRequest& request, const app::Shell::PathChosen& chosen)
{
    // The chooser is kept after its answer, so its visibility tells whether a request is still
    // open.
    if (chooser_ && chooser_->get_visible()) {
        chosen(std::nullopt);
        return;
    }

    const auto filter = Gtk::FileFilter::create();
    filter->set_name(request.kind);
    filter->add_pattern("*." + request.extension);

    chooser_ = Gtk::FileChooserNative::create("Save", parent, Gtk::FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    chooser_->set_modal(true);
    chooser_->set_do_overwrite_confirmation(true);
    chooser_->add_filter(filter);
    chooser_->set_current_folder(Glib::get_home_dir());
    chooser_->set_current_name(request.name);
    // `chosen` is copied, since the response comes after `ask` has returned.
    chooser_->signal_response().connect([this, chosen](int response) {
        // A place without a local path gives an empty name, which is answered like a cancellation.
        const auto path = response == Gtk::RESPONSE_ACCEPT ? chooser_->get_filename() : "";
        chosen(path.empty() ? std::nullopt : std::optional{path});
    });
    chooser_->show();
}

} // namespace keldora::desktop
