#pragma once

#include "base/clock.hpp"
#include "base/glib.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace keldora::oauth {

/// How the browser came back from the service.
struct Redirect {
    std::optional<std::string> code; ///< None when the user has refused.
};

/// The small web server on this computer to which a service sends the browser after a sign-in.
class RedirectListener {
public:
    [[nodiscard]] static Result<RedirectListener> open();

    [[nodiscard]] std::uint16_t port() const { return port_; }

    /// Serves requests until one carries `state`, and shows it the outcome. Any program on this computer
    /// can connect, so all others are turned away. None when stopped first.
    [[nodiscard]] std::optional<Redirect> wait_for(const std::string& state, const Clock& clock,
                                                   const std::stop_token& stop) const;

private:
    RedirectListener(glib::Object<GSocket> socket, std::uint16_t port) : socket_{std::move(socket)}, port_{port} {}

    glib::Object<GSocket> socket_;
    std::uint16_t port_;
};

} // namespace keldora::oauth
