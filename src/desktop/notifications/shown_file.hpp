#pragma once

#include "app/platform/notification_server.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::desktop {

/// One of our notifications that a server holds, by the number that the server gave it.
struct ShownNotification {
    /// Every server numbers from one and tells everybody of every click, so a number means nothing
    /// without the server that gave it: its unique name on the bus.
    std::string server;
    std::uint32_t number = 0;
    app::Notification notification; ///< Its id and trials; the words are the server's to keep.
    bool earlier_run = false;       ///< The server tells its clicks to a Keldora that has gone.

    [[nodiscard]] static Result<ShownNotification> deserialize(const Json& json);
};

void to_json(Json& json, const ShownNotification& shown);

/// What the numbers of the notifications on the screen stand for, kept while Keldora is not running, so
/// that their buttons still act after a restart. The server keeps the notification itself.
class ShownFile {
public:
    /// Without a folder nothing is kept, as befits the demo.
    explicit ShownFile(const std::optional<std::filesystem::path>& data_folder);

    /// Those shown on this bus, named by its GUID. A server's names and numbers mean nothing on another
    /// bus, so a file from an earlier session, like a damaged one, holds none.
    [[nodiscard]] std::vector<ShownNotification> load(std::string_view bus) const;

    [[nodiscard]] Result<> save(std::string_view bus, std::span<const ShownNotification> shown) const;

private:
    std::optional<std::filesystem::path> path_;
};

} // namespace keldora::desktop
