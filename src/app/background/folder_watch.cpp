#include "app/background/folder_watch.hpp"

#include "app/app.hpp"
#include "base/glib_signal.hpp"
#include "base/log.hpp"
#include "engine/opening.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace keldora::app {
namespace {

/// For what the system doesn't tell of, such as a disk that may be written again.
constexpr std::chrono::minutes between_looks{1};

/// Tells of every change to the data folder itself and to the database's files, but not of the writes that
/// SQLite makes to them while it has them open.
class FolderMonitor {
public:
    FolderMonitor(const std::filesystem::path& folder, std::shared_ptr<base::Signal> changed)
        : folder_{plain(folder)}, identity_{files::file_id(folder)}, monitor_{monitor(folder_)}
    {
        // The handler may run on the main loop while this thread ends the watch, so it owns all it uses.
        if (monitor_)
            on_change_.emplace(monitor_.get(), "changed",
                               [folder = folder_, changed = std::move(changed)](GFileMonitor*, GFile* file,
                                                                                GFile* other, GFileMonitorEvent event) {
                                   if (matters(folder, file, event) || (other && matters(folder, other, event)))
                                       changed->notify();
                               });
    }

    /// The folder that it watches is the one at the path, and is watched.
    [[nodiscard]] bool watches_folder() const { return monitor_ && identity_ && identity_ == files::file_id(folder_); }

private:
    /// As GIO names the files in it: absolute, and without a separator at the end.
    static std::filesystem::path plain(const std::filesystem::path& folder)
    {
        return (std::filesystem::absolute(folder).lexically_normal() / "").parent_path();
    }

    static glib::Object<GFileMonitor> monitor(const std::filesystem::path& folder)
    {
        const glib::Object<GFile> file{g_file_new_for_path(folder.c_str())};
        glib::Error error;
        glib::Object<GFileMonitor> made{
            g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, error.out())};
        if (!made)
            base::log_line("data folder", fmt::format("{} can't be watched: {}", folder.string(), error.message()));
        return made;
    }

    [[nodiscard]] static bool matters(const std::filesystem::path& folder, GFile* file, GFileMonitorEvent event)
    {
        const glib::String path{g_file_get_path(file)};
        if (!path)
            return false;
        const std::filesystem::path changed{path.get()};
        if (changed == folder)
            return true;
        if (changed.parent_path() != folder)
            return false;
        // A log or shared memory is written at every change, and the database at every checkpoint; another
        // program that writes the database closes it when it is done.
        const auto database = engine::database_file(folder);
        if (changed == database)
            return event != G_FILE_MONITOR_EVENT_CHANGED;
        const bool companion = changed == database.string() + "-wal" || changed == database.string() + "-shm";
        return companion && event != G_FILE_MONITOR_EVENT_CHANGED && event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT &&
               event != G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED;
    }

    std::filesystem::path folder_;
    std::optional<files::FileId> identity_;
    glib::Object<GFileMonitor> monitor_;
    std::optional<glib::Connection> on_change_;
};

} // namespace

void watch_folder(App& app, const std::stop_token& stop)
{
    // Shared with the handler, which the main loop may be running while this thread ends the watch.
    const auto changed = std::make_shared<base::Signal>();
    std::optional<FolderMonitor> monitor;
    // The pages say what is wrong for as long as it is; the log says it once.
    std::string said;
    while (!stop.stop_requested()) {
        // A folder made again is a new one, and so is watched anew.
        if (!monitor || !monitor->watches_folder())
            monitor.emplace(app.data_folder, changed);
        if (!changed->wait_for(app.clock, between_looks, stop) && stop.stop_requested())
            return;
        const auto followed = app.engine.follow_folder();
        const auto now = followed ? std::string{} : followed.error();
        if (!now.empty() && now != said)
            base::log_line("data folder", now);
        said = now;
        app.on.folder_looked_after();
    }
}

} // namespace keldora::app
