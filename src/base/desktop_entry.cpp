/*
 * Finds installed applications by name in the XDG data folders and starts them through GIO. A
 * search goes through the folders in order of precedence, loads each desktop entry it meets and
 * stops at the first match. The path it gives is all that a launch needs: the entry is loaded
 * again there, so nothing is kept between the two calls.
 */
#include "base/desktop_entry.hpp"

#include "base/environment.hpp"
#include "base/files.hpp"
#include "base/glib.hpp"
#include "base/text.hpp"

#include <gio/gdesktopappinfo.h>
#include <sys/stat.h>

namespace keldora::desktop_entry {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> data_folders()
{
    const auto chosen = base::environment("XDG_DATA_DIRS").value_or("");
    std::vector<fs::path> folders{base::data_home()};
    for (const auto folder :
         text::split(chosen.empty() ? "/usr/local/share:/usr/share" : std::string_view{chosen}, ':'))
        folders.emplace_back(folder);
    // Also drops the empty path that `data_home` gives without a home. Searching a relative folder
    // would look below the working directory.
    std::erase_if(folders, [](const fs::path& folder) { return !folder.is_absolute(); });
    return folders;
}

/// Null also for an entry whose program has been removed.
glib::Object<GDesktopAppInfo> load(const fs::path& entry)
{
    return glib::Object<GDesktopAppInfo>{g_desktop_app_info_new_from_filename(entry.c_str())};
}

bool is_named(const fs::path& entry, std::string_view name)
{
    const auto application = entry.extension() == ".desktop" ? load(entry) : nullptr;
    // An entry marked as hidden counts as deleted, even though its file is still there.
    if (!application || g_desktop_app_info_get_is_hidden(application.get()))
        return false;
    const glib::String its_name{g_desktop_app_info_get_string(application.get(), G_KEY_FILE_DESKTOP_KEY_NAME)};
    return its_name && its_name.get() == name;
}

} // namespace

std::optional<fs::path> find(std::string_view name)
{
    for (const auto& folder : data_folders())
        for (const auto& entry : files::list(folder / "applications").value_or(std::vector<fs::directory_entry>{}))
            if (is_named(entry, name))
                return entry;
    return std::nullopt;
}

Result<> launch(const fs::path& entry, const fs::path& document)
{
    const auto application = load(entry);
    const glib::String uri{document.empty() ? nullptr : g_filename_to_uri(document.c_str(), nullptr, nullptr)};
    // A list of one node on the stack. Its string still belongs to `uri`, which has to outlive the
    // launch call.
    GList uris{.data = uri.get()};
    // The application writes the user's own files, with the user's umask rather than ours.
    const auto give_umask_back = [](gpointer mask) { ::umask(static_cast<mode_t>(GPOINTER_TO_UINT(mask))); };
    // GLib runs `give_umask_back` in the child process, between fork and exec, so this program's
    // own umask stays as it is.
    glib::Error error;
    if (!application || !g_desktop_app_info_launch_uris_as_manager(
                            application.get(), uri ? &uris : nullptr, nullptr, G_SPAWN_SEARCH_PATH, give_umask_back,
                            GUINT_TO_POINTER(files::users_umask()), nullptr, nullptr, error.out()))
        return fail(error ? error.message() : "its desktop entry can't be read");
    return {};
}

} // namespace keldora::desktop_entry
