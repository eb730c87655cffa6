#pragma once

#include "app/tray/tray_face.hpp"

#include <cstdint>
#include <vector>

namespace keldora::desktop {

/// The tray icon, `size` pixels square: a ticket, with the countdown on it because many panels draw no
/// label. Each pixel is four bytes, alpha, red, green and blue, not premultiplied.
[[nodiscard]] std::vector<std::uint8_t> tray_picture(const app::TrayFace& face, int size);

} // namespace keldora::desktop
