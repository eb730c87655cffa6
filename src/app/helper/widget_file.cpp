/*
 * Saves the snapshot in the data folder before sending the helper its reload command, so a failed
 * save returns early and the helper is never asked.
 */
#include "app/helper/widget_file.hpp"

#include "app/helper/helper_process.hpp"
#include "base/json.hpp"
#include "core/snapshot.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::seconds reload_limit{10};

} // namespace

Result<> WidgetFile::publish(const Snapshot& snapshot, std::stop_token stop)
{
    TRY(snapshot::save(snapshot, data_folder_));
    if (const auto answer = platform::ask_helper_once(helper_, {{"cmd", "reload_widget"}}, reload_limit, stop); !answer)
        return fail(answer.error().message);
    return {};
}

} // namespace keldora::app
