#pragma once

/// TCP between programs on this computer.

#include "base/glib.hpp"
#include "base/result.hpp"

#include <cstdint>

namespace keldora::loopback {

/// A socket that listens on a free port of 127.0.0.1. No child process inherits it.
[[nodiscard]] Result<glib::Object<GSocket>> listen();
[[nodiscard]] Result<std::uint16_t> port_of(GSocket* listener);

} // namespace keldora::loopback
