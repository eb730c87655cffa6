#include "connectors/thunderbird/maildir.hpp"

#include "connectors/thunderbird/mbox.hpp"

#include <fcntl.h>

#include <algorithm>
#include <system_error>

namespace keldora::thunderbird {
namespace {

namespace fs = std::filesystem;

/// Lists one of the folder's directories of messages into `found`.
IoResult<> add_files(const fs::path& directory, std::vector<MessageFile>& found)
{
    for (const auto& entry : TRY(files::list(directory))) {
        const auto name = entry.path().filename().string();
        // Hidden files are not messages, and a link could lead out of the profile. The listing tells the
        // types, so that a folder of many thousand messages costs no call for each.
        std::error_code unknown;
        if (name.starts_with('.') || entry.is_symlink(unknown) || !entry.is_regular_file(unknown))
            continue;
        found.push_back({name.substr(0, name.find(':')), entry.path()});
    }
    return {};
}

} // namespace

bool is_maildir(const fs::path& folder)
{
    return files::is_folder(folder / "cur");
}

IoResult<std::vector<MessageFile>> message_files(const fs::path& folder)
{
    std::vector<MessageFile> found;
    TRY(add_files(folder / "cur", found));
    // Thunderbird moves what it has written straight to cur/; other programs deliver to new/.
    if (files::is_folder(folder / "new"))
        TRY(add_files(folder / "new", found));
    std::ranges::sort(found, {}, &MessageFile::name);
    // The same message in both, seen while it was moved from one to the other.
    const auto [end, last] = std::ranges::unique(found, {}, &MessageFile::name);
    found.erase(end, last);
    return found;
}

IoResult<std::optional<std::string>> read_message_file(const fs::path& file)
{
    const auto descriptor = FileDescriptor::open(file, O_RDONLY);
    if (!descriptor)
        return std::nullopt;
    auto raw = TRY(descriptor->read_up_to(largest_message));
    if (const auto end = raw.find('\n'); end != std::string::npos && is_separator(std::string_view{raw}.substr(0, end)))
        raw.erase(0, end + 1);
    return raw;
}

} // namespace keldora::thunderbird
