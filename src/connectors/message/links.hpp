#pragma once

/// The https links of a mail: the first 60 in their order, repeated ones included.

#include <string>
#include <string_view>
#include <vector>

namespace keldora::message {

/// Those in quoted href attributes, with "&amp;" read as "&".
[[nodiscard]] std::vector<std::string> https_links(std::string_view html);

/// Those written out in plain text, without the punctuation that follows them.
[[nodiscard]] std::vector<std::string> written_links(std::string_view plain);

} // namespace keldora::message
