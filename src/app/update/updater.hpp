#pragma once

#include "app/commands/commands.hpp"
#include "app/update/feed.hpp"
#include "connectors/http.hpp"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <span>

namespace keldora::app {

class App;

/// Looks for a newer Keldora once a day and when the user asks, and installs it when the user asks.
class Updater {
public:
    explicit Updater(App& app);

    /// A new version is in place and the application has been told to quit, to be started again.
    [[nodiscard]] bool wants_restart() const { return wants_restart_; }

private:
    [[nodiscard]] Result<std::optional<update::Release>> check(const std::stop_token& stop) const;
    [[nodiscard]] Result<bool> look(const std::stop_token& stop);
    void look_daily();
    [[nodiscard]] bool claim_daily_look();

    void install_and_quit(const Commands::Reply& reply, const std::stop_token& stop);
    [[nodiscard]] Result<> install(const std::stop_token& stop);
    [[nodiscard]] Result<> install_newest(const std::filesystem::path& folder, const std::stop_token& stop);

    App& app_;
    const std::optional<update::Feed> feed_ = update::feed();
    http::Client client_;

    std::mutex mutex_;
    std::optional<UtcMoment> last_look_; ///< When the last daily look that has not failed was started.
    std::atomic<bool> installing_ = false;
    std::atomic<bool> wants_restart_ = false;
};

namespace update {

/// Starts the new version with the old one's arguments, but with its window shown. The old one must
/// have let go of its name on the bus, its socket and its folder.
void restart(const std::filesystem::path& program, std::span<const std::string> arguments);

} // namespace update
} // namespace keldora::app
