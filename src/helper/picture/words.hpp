#pragma once

#include "base/result.hpp"

#include <string>

namespace keldora::helper::picture {

/// The lines of text in a picture file, in any of the languages that mail is read in. There may be none.
[[nodiscard]] Result<std::string> words(const std::string& path);

} // namespace keldora::helper::picture
