#pragma once

#include "app/application.hpp"
#include "desktop/main_thread.hpp"
#include "desktop/notifications/bus_notifications.hpp"
#include "desktop/pages/page_host.hpp"
#include "desktop/tray/tray.hpp"
#include "desktop/window/island_window.hpp"
#include "desktop/window/main_window.hpp"
#include "desktop/window/save_dialog.hpp"
#include "desktop/xdg_opener.hpp"
#include "theme/theme.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace keldora::desktop {

/// The application on this desktop: its platform, and its windows around it.
class Desktop final : private app::Shell {
public:
    struct Setup {
        app::Flags flags;
        app::Timing timing;
        std::filesystem::path program;
        std::filesystem::path data_folder;
        assets::Assets pages;
        bool sandboxed = false;
        std::function<void()> quit;
    };

    Desktop(const Setup& setup, store::Store store);
    ~Desktop() override;

    /// Opens the main window and sets everything going.
    [[nodiscard]] Result<> start();

    /// Keldora has been started once more, with these flags.
    void on_second_start(const app::Flags& flags);

    [[nodiscard]] bool wants_restart() const { return application_.updater.wants_restart(); }

    /// Quits as the tray's Quit and Ctrl+Q do: the pages first hand over what is typed and the sheet that is open.
    void quit_as_asked() { quit(); }

private:
    [[nodiscard]] app::Platform platform(const Setup& setup);

    void post(std::function<void()> job) override;
    void emit(std::string_view event, const Json& payload) override;
    void emit_to(app::Page page, std::string_view event, const Json& payload) override;
    void show_main() override;
    void hide_main() override;
    void set_appearance(Appearance appearance) override;
    void set_in_taskbar(bool shown) override;
    void ask_where_to_save(app::SaveRequest request, PathChosen chosen) override;
    void quit() override;

    MainThread main_thread_;
    std::function<void()> quit_;
    bool quitting_ = false; ///< The pages are finishing what was typed, and Keldora quits after.

    std::unique_ptr<Clock> clock_;
    std::unique_ptr<connectors::Secrets> secrets_;
    XdgOpener opener_;
    glib::Object<GDBusConnection> bus_;
    BusNotifications notifications_;
    std::unique_ptr<app::Notifier> notifier_;
    std::unique_ptr<engine::Judge> judge_;
    std::unique_ptr<app::Widget> widget_;

    app::Application application_;
    app::App& app_ = application_.app;

    theme::Theme theme_;
    PageHost pages_;
    std::optional<MainWindow> main_window_;
    SaveDialog save_dialog_;
    Tray tray_{app_, pages_, bus_.get()};
    IslandWindow island_{app_, application_.island, pages_};
};

} // namespace keldora::desktop
