#pragma once

/// A route names what the main page shows: "add", "list", "timeline", "settings", "trial/42", or
/// "asked/42" for the question whether that trial has been cancelled.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace keldora::app {

class Shell;

/// Steers the main page, from any thread. Of the routes that come while it loads, the last is kept for it.
class Routes {
public:
    explicit Routes(Shell& shell) : shell_{shell} {}

    /// Leaves the window as it is. A text that is no route is ignored.
    void navigate(std::string_view route);
    /// Brings the window forward first.
    void show(std::string_view route);
    /// Shows what a `keldora://` link names. Any other address is ignored.
    void open_deep_link(std::string_view link);

    /// The page listens from now on.
    void set_ready();
    [[nodiscard]] bool is_ready() const;

private:
    Shell& shell_;
    mutable std::mutex mutex_;
    bool ready_ = false;
    std::optional<std::string> pending_route_;
};

[[nodiscard]] bool is_route(std::string_view text);

/// The host and path of a `keldora:` link, which need not be a route; none for another scheme.
[[nodiscard]] std::optional<std::string_view> route_of_link(std::string_view link);

} // namespace keldora::app
