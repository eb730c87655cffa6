#include "app/background/folder_watch.hpp"

#include "app/app.hpp"
#include "base/log.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::minutes between_looks{1};

} // namespace

void watch_folder(App& app, const std::stop_token& stop)
{
    // The pages say what is wrong for as long as it is; the log says it once.
    std::string said;
    while (app.clock.sleep_for(between_looks, stop)) {
        const auto followed = app.engine.follow_folder();
        const auto now = followed ? std::string{} : followed.error();
        if (!now.empty() && now != said)
            log_line("data folder", now);
        said = now;
    }
}

} // namespace keldora::app
