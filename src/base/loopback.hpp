#pragma once

/// TCP between programs on this computer.

#include "base/glib.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <vector>

namespace keldora::loopback {

/// A socket that listens on a free port of 127.0.0.1. No child process inherits it.
[[nodiscard]] Result<glib::Object<GSocket>> listen();
[[nodiscard]] Result<std::uint16_t> port_of(GSocket* listener);

/// Sockets that listen on one free port of both 127.0.0.1 and ::1, for the name "localhost", which a browser
/// may look up as either. Left to another user, the other address would take what was meant for this
/// program. Only 127.0.0.1 where this computer has no ::1.
[[nodiscard]] Result<std::vector<glib::Object<GSocket>>> listen_on_both();

} // namespace keldora::loopback
