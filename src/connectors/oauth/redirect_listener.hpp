#pragma once

#include "base/clock.hpp"
#include "base/glib.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::oauth {

/// How the browser came back from the service.
struct Redirect {
    std::optional<std::string> code; ///< None when the user has refused.
};

/// The small web server on this computer to which a service sends the browser after a sign-in. It serves
/// a few connections side by side, each for a short while, so that no other program can keep the browser
/// waiting.
class RedirectListener {
public:
    /// Listens where the browser will look for `host`: for "localhost" both 127.0.0.1 and ::1, on one port.
    [[nodiscard]] static Result<RedirectListener> open(std::string_view host);

    [[nodiscard]] std::uint16_t port() const { return port_; }

    /// Serves requests until one carries `state`, and shows it the outcome. Any program on this computer
    /// can connect, so all others are turned away. None when stopped first.
    [[nodiscard]] std::optional<Redirect> wait_for(const std::string& state, const Clock& clock,
                                                   const std::stop_token& stop) const;

private:
    RedirectListener(std::vector<glib::Object<GSocket>> sockets, std::uint16_t port)
        : sockets_{std::move(sockets)}, port_{port}
    {}

    std::vector<glib::Object<GSocket>> sockets_;
    std::uint16_t port_;
};

} // namespace keldora::oauth
