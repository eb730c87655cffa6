#include "connectors/thunderbird/profiles.hpp"

#include "base/files.hpp"
#include "base/text.hpp"
#include "connectors/folder_names.hpp"
#include "connectors/thunderbird/maildir.hpp"
#include "connectors/thunderbird/preferences.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>

namespace keldora::thunderbird {
namespace {

namespace fs = std::filesystem;

constexpr int deepest_folder = 8;

std::vector<fs::directory_entry> entries_of(const fs::path& folder)
{
    return files::list(folder).value_or(std::vector<fs::directory_entry>{});
}

bool is_skipped(std::string_view file_name)
{
    // The subfolders of "Trash" are in "Trash.sbd".
    while (file_name.ends_with(".sbd"))
        file_name.remove_suffix(4);
    const auto name = text::lower(text::valid_utf8(file_name));
    return connectors::is_skipped_folder(name) || name.starts_with("unsent") || name.starts_with("templates");
}

/// An mbox file is known by the summary that Thunderbird keeps beside it.
bool is_mail_file(const fs::path& file)
{
    return !file.native().ends_with(".msf") && files::is_file(file.native() + ".msf");
}

struct Found {
    fs::path path;
    Storage storage;
};

void walk(const fs::path& folder, int depth, std::vector<Found>& found)
{
    for (const auto& entry : entries_of(folder)) {
        const auto name = entry.path().filename().native();
        if (is_skipped(name))
            continue;
        std::error_code ignored;
        const auto type = entry.symlink_status(ignored).type();
        // Subfolders are in a ".sbd" beside their folder, whichever way it keeps its messages.
        if (type == fs::file_type::directory && !name.ends_with(".sbd") && is_maildir(entry.path()))
            found.push_back({entry.path(), Storage::maildir});
        else if (type == fs::file_type::directory && depth > 0)
            walk(entry.path(), depth - 1, found);
        else if (type == fs::file_type::regular && is_mail_file(entry.path()))
            found.push_back({entry.path(), Storage::mbox});
    }
}

/// Whatever may be a profile: profiles lie in "Profiles", or in the root itself.
std::vector<fs::path> profiles_under(const fs::path& root)
{
    std::vector<fs::path> profiles;
    if (root.empty())
        return profiles;
    for (const auto& folder : {root, root / "Profiles"})
        for (const auto& entry : entries_of(folder))
            profiles.push_back(entry.path());
    return profiles;
}

/// The files under one root, with their profiles and servers but without their keys.
std::vector<MailFile> files_under(const fs::path& root)
{
    std::vector<MailFile> found;
    for (const auto& profile : profiles_under(root))
        for (const char* const store : {"ImapMail", "Mail"}) {
            const auto folder = profile / store;
            std::vector<Found> folders;
            walk(folder, deepest_folder, folders);
            for (auto& [path, storage] : folders) {
                const auto server = *path.lexically_relative(folder).begin();
                found.push_back({std::move(path), {}, profile, text::valid_utf8(server.native()), storage});
            }
        }
    std::ranges::sort(found, {}, &MailFile::path);
    return found;
}

/// An account's preferences name the part of Thunderbird that keeps its folders: that of mbox files, that of
/// a file for each message, or one that is unknown here.
bool is_unreadable_storage(const Preference& preference)
{
    const auto& [name, value] = preference;
    return name.starts_with("mail.server.") && name.ends_with(".storeContractID") &&
           value != "@mozilla.org/msgstore/berkeleystore;1" && value != "@mozilla.org/msgstore/maildirstore;1";
}

} // namespace

std::vector<MailFile> mail_files(const Roots& roots)
{
    std::vector<MailFile> found;
    std::set<std::pair<dev_t, ino_t>> known;
    for (const auto& root : roots) {
        for (auto& file : files_under(root)) {
            struct stat status{};
            if (::stat(file.path.c_str(), &status) == 0 && !known.emplace(status.st_dev, status.st_ino).second)
                continue;
            const auto key = root == roots.front() ? file.path.lexically_relative(root) : file.path;
            file.key = text::valid_utf8(key.native());
            found.push_back(std::move(file));
        }
    }
    return found;
}

bool has_mail(const Roots& roots)
{
    return !mail_files(roots).empty();
}

bool has_unreadable_storage(const Roots& roots)
{
    return std::ranges::any_of(roots, [](const fs::path& root) {
        return std::ranges::any_of(profiles_under(root), [](const fs::path& profile) {
            return std::ranges::any_of(profile_preferences(profile), is_unreadable_storage);
        });
    });
}

connectors::SourceError no_folders(const Roots& roots)
{
    if (has_unreadable_storage(roots))
        return connectors::SourceError::needs_access(
            "Thunderbird keeps its mail in a form that Keldora can't read. In Thunderbird's account settings, "
            "under Server Settings, set the message store type to File per folder (mbox) or File per message "
            "(maildir).");
    return connectors::SourceError::needs_access("Thunderbird hasn't been set up on this computer.");
}

} // namespace keldora::thunderbird
