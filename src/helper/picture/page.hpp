#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace keldora::helper::picture {

/// A picture as text recognition likes it best: upright, of a good size, and dark grey on light.
struct Page {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> greys; ///< Row by row, from 0 for black to 255.
};

/// Fails for what is no screenshot or photo, and for one that is absurdly large.
[[nodiscard]] Result<Page> load_page(const std::string& path);

} // namespace keldora::helper::picture
