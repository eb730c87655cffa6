#include "connectors/thunderbird/profiles.hpp"

#include "base/files.hpp"
#include "base/text.hpp"
#include "connectors/folder_names.hpp"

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

void walk(const fs::path& folder, int depth, std::vector<fs::path>& found)
{
    for (const auto& entry : entries_of(folder)) {
        if (is_skipped(entry.path().filename().native()))
            continue;
        std::error_code ignored;
        const auto type = entry.symlink_status(ignored).type();
        if (type == fs::file_type::directory && depth > 0)
            walk(entry.path(), depth - 1, found);
        else if (type == fs::file_type::regular && is_mail_file(entry.path()))
            found.push_back(entry.path());
    }
}

/// The files under one root, with their profiles and servers but without their keys.
std::vector<MailFile> files_under(const fs::path& root)
{
    std::vector<MailFile> found;
    if (root.empty())
        return found;
    for (const auto& profiles : {root, root / "Profiles"})
        for (const auto& profile : entries_of(profiles))
            for (const char* const store : {"ImapMail", "Mail"}) {
                const auto folder = profile.path() / store;
                std::vector<fs::path> paths;
                walk(folder, deepest_folder, paths);
                for (auto& path : paths) {
                    const auto server = *path.lexically_relative(folder).begin();
                    found.push_back({std::move(path), {}, profile.path(), text::valid_utf8(server.native())});
                }
            }
    std::ranges::sort(found, {}, &MailFile::path);
    return found;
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

} // namespace keldora::thunderbird
