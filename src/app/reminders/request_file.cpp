/*
 * Keeps reminder requests as JSON in one file and remembers what that file is known to hold, which
 * load and save both set, so that saving an unchanged list writes nothing.
 */
#include "app/reminders/request_file.hpp"

#include "base/files.hpp"
#include "base/json.hpp"
#include "base/log.hpp"

namespace keldora::app {

RequestFile::RequestFile(const std::optional<std::filesystem::path>& data_folder)
{
    if (data_folder)
        path_ = *data_folder / "pending-reminders.json";
}

std::optional<std::vector<ReminderRequest>> RequestFile::load()
{
    if (!path_)
        return std::nullopt;

    const auto content = files::read(*path_);
    if (!content && content.error() == std::errc::no_such_file_or_directory)
        return std::nullopt;

    const auto requests =
        content ? json::parse_as<std::vector<ReminderRequest>>(*content) : fail(content.error().message());
    if (!requests) {
        base::log_line("reminders", fmt::format("{} can't be read: {}", path_->string(), requests.error()));
        return std::nullopt;
    }
    on_disk_ = *requests;
    return on_disk_;
}

Result<> RequestFile::save(const std::vector<ReminderRequest>& requests)
{
    // An empty on_disk_ equals no list, not even an empty one, so a first save without a
    // successful load goes to the disk.
    if (!path_ || on_disk_ == requests)
        return {};

    // Forgotten before the write, so that after a failure the same list is tried again instead of
    // passing as already stored.
    on_disk_.reset();
    if (const auto written = files::write_atomically(*path_, json::write(requests)); !written) {
        // An older copy would be taken for the plan at the next start, in place of the database's.
        std::error_code ignored;
        std::filesystem::remove(*path_, ignored);
        return fail("{} can't be written: {}", path_->string(), written.error().message());
    }
    on_disk_ = requests;
    return {};
}

} // namespace keldora::app
